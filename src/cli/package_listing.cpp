/*
 * Turns a lock into text in four shapes: a full table, a table fitted to a width, a dependency
 * tree and a JSON document. They share one title order and read nothing but the lock and the mod
 * IDs passed in, so the same input gives the same text. The table and tree pass names through
 * Printable, while the JSON keeps the values as they are. The fitted table is found by trial: it
 * is laid out in ever narrower forms until one fits.
 */
#include "cli/package_listing.h"

#include <fmt/format.h>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <algorithm>
#include <set>

#include "base/display_width.h"
#include "base/quote.h"
#include "base/text_columns.h"
#include "install/channel.h"

namespace lumvex::cli {
namespace {

// The pointers lead into the lock, which must outlive the result. The sort is stable, so packages
// of the same name keep their lock order; it compares the strings as they are, which puts "Zeta"
// before "alpha".
std::vector<const project::Package*> inTitleOrder(const project::Lock& lock) {
  std::vector<const project::Package*> packages;
  for (const project::Package& package : lock.Packages) packages.push_back(&package);
  std::ranges::stable_sort(packages, {}, [](const project::Package* package) { return package->Name; });
  return packages;
}

// The titles of the packages whose required edges lead to `package`, in
// title order.
std::vector<std::string> requiredBy(const project::Lock& lock, const project::Package& package) {
  std::vector<const project::Package*> dependents = lock.Dependents(package.ProjectID);
  std::ranges::stable_sort(dependents, {}, [](const project::Package* dependent) { return dependent->Name; });
  std::vector<std::string> titles;
  for (const project::Package* dependent : dependents) titles.push_back(dependent->Name);
  return titles;
}

// "direct" and the titles of the requiring packages; `shortened` keeps the
// first of them and counts the others ("direct, Fabric API +2").
std::string requirers(const project::Lock& lock, const project::Package& package, bool shortened = false) {
  std::vector<std::string> names;
  if (package.Direct) names.emplace_back("direct");
  for (const std::string& title : requiredBy(lock, package)) names.push_back(Printable(title));
  std::string text;
  // Shortening keeps one name, and "direct" counts as a name: direct, Fabric API and Sodium become
  // "direct +2". A single name stays whole, and no names give an empty cell.
  const std::size_t kept = shortened ? std::min<std::size_t>(names.size(), 1) : names.size();
  for (std::size_t i = 0; i < kept; ++i) text += (i == 0 ? "" : ", ") + names[i];
  if (kept < names.size()) text += fmt::format(" +{}", names.size() - kept);
  return text;
}

std::vector<std::vector<std::string>> tableRows(const project::Lock& lock, const ModIDs& modIDs, bool shortened) {
  std::vector<std::vector<std::string>> rows;
  for (const project::Package* package : inTitleOrder(lock)) {
    // The mod IDs are keyed by package path; a package without an entry shows its title alone.
    const auto modID = modIDs.find(package->Path);
    const std::string title = modID == modIDs.end()
                                  ? Printable(package->Name)
                                  : fmt::format("{} (mod ID {})", Printable(package->Name), Printable(modID->second));
    rows.push_back({title, ShownVersion(package->Version, package->VersionType), Printable(package->Type),
                    PrintablePath(package->Path), requirers(lock, *package, shortened)});
  }
  return rows;
}

// Writes the tree depth first into one string. The set of packages already shown spans all roots,
// so one needed in several places is expanded where it first appears and marked (*) afterwards.
// One writer must therefore serve the whole tree.
class TreeWriter {
 public:
  explicit TreeWriter(const project::Lock& lock) : lock_(lock) {}

  void Root(const project::Package& package) { write(package, "", ""); }
  // Callable only on an rvalue, because it moves the text out and leaves the writer spent.
  std::string Text() && { return std::move(text_); }

 private:
  // The lead is the prefix of the package's own line, the child indent that of the lines below it.
  // Both are empty for a root.
  void write(const project::Package& package, const std::string& lead, const std::string& childIndent) {
    const std::string label =
        fmt::format("{} {}", Printable(package.Name), ShownVersion(package.Version, package.VersionType));
    // Packages without a project ID would all share one empty key, so their path tells them apart.
    const std::string key = package.ProjectID.empty() ? package.Path : package.ProjectID;
    // The key goes in before the children are visited, which also ends cycles: when A needs B and
    // B needs A, the second A prints as "A (*)" and goes no deeper.
    if (!shown_.insert(key).second) {
      text_ += lead + label + " (*)\n";
      return;
    }
    text_ += lead + label + '\n';
    // Requirements, and the optional dependencies not installed, which a
    // user may want to know of.
    std::vector<const project::PackageDependency*> edges;
    for (const project::PackageDependency& edge : package.Dependencies) {
      // An optional dependency that is installed is left out here. An edge whose target is absent
      // from the lock stays, required or not.
      if (edge.Required || lock_.Find(edge.ProjectID) == nullptr) edges.push_back(&edge);
    }
    // A target that is not in the lock has no title, so it sorts by its project ID, the text its
    // line shows.
    const auto titleOf = [&](const project::PackageDependency* edge) {
      const project::Package* target = lock_.Find(edge->ProjectID);
      return target == nullptr ? edge->ProjectID : target->Name;
    };
    std::ranges::stable_sort(edges, {}, titleOf);
    for (std::size_t i = 0; i < edges.size(); ++i) {
      const bool last = i + 1 == edges.size();
      // The last child gets the corner and blanks below it, the others a tee and a bar that runs
      // on to the next sibling. Both indents are four columns wide, so the levels line up.
      const std::string branch = childIndent + (last ? "\u2514\u2500\u2500 " : "\u251c\u2500\u2500 ");
      const std::string below = childIndent + (last ? "    " : "\u2502   ");
      const project::Package* target = lock_.Find(edges[i]->ProjectID);
      if (target == nullptr) {
        const char* absent = edges[i]->Required ? "not in lumvex.lock" : "optional, not installed";
        text_ += branch + fmt::format("{} ({})\n", Printable(edges[i]->ProjectID), absent);
      } else {
        write(*target, branch, below);
      }
    }
  }

  const project::Lock& lock_;
  std::set<std::string> shown_;
  std::string text_;
};

}  // namespace

std::string ShownVersion(const std::string& number, const std::string& versionType) {
  // Zero is the stability of a plain release, which is shown bare as "1.2.0"; a less stable one
  // reads "1.2.0 (beta)".
  if (install::StabilityOf(versionType) == 0) return Printable(number);
  return fmt::format("{} ({})", Printable(number), Printable(versionType));
}

// A package from another source has no version type and gives an empty string. A Modrinth package
// with none recorded counts as a release.
std::string JsonVersionType(const project::Package& package) {
  if (package.Source != project::Source::Modrinth) return {};
  return package.VersionType.empty() ? "release" : package.VersionType;
}

std::string PackageTable(const project::Lock& lock, const ModIDs& modIDs) {
  const std::vector<std::vector<std::string>> rows = tableRows(lock, modIDs, false);
  return fmt::format("Packages ({})\n", rows.size()) + FormatColumns(rows);
}

std::string FittedPackageTable(const project::Lock& lock, std::size_t columns, const ModIDs& modIDs) {
  static const std::vector<std::string> kHeader{"Name", "Version", "Type", "Path", "Required by"};
  // Counted from the lock, because the rows below also hold the header.
  const std::string heading = fmt::format("Packages ({})\n", lock.Packages.size());
  std::string table;
  for (const bool shortened : {false, true}) {
    std::vector<std::vector<std::string>> rows = tableRows(lock, modIDs, shortened);
    rows.insert(rows.begin(), kHeader);
    // Columns go only once the packages that require one are shortened.
    for (std::size_t kept = kHeader.size(); kept > (shortened ? 0 : kHeader.size() - 1); --kept) {
      // Rows start with five cells and the count only falls within a pass, so this cuts cells off
      // and never adds blank ones.
      for (std::vector<std::string>& row : rows) row.resize(kept);
      table = FormatColumns(rows);
      if (WidestLine(table) <= columns) return heading + table;
    }
  }
  // Even the titles alone are too wide: every line is cut at the edge.
  std::string cut;
  // The table now holds the last attempt, the name column alone.
  std::string_view rest = table;
  while (!rest.empty()) {
    // A last line without a newline makes find return npos, which the minimum turns into the end
    // of the text. The step past the newline is limited in the same way, so the prefix removed is
    // never longer than the rest.
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    cut += std::string(LeadingColumns(rest.substr(0, end), columns)) + '\n';
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return heading + cut;
}

std::string PackageTree(const project::Lock& lock) {
  TreeWriter writer(lock);
  for (const project::Package* package : inTitleOrder(lock)) {
    // Only direct packages start a tree; the others appear beneath a package that depends on them.
    if (package->Direct) writer.Root(*package);
  }
  return std::move(writer).Text();
}

std::string PackageJson(const project::Lock& lock) {
  boost::json::array packages;
  for (const project::Package* package : inTitleOrder(lock)) {
    boost::json::array dependencies;
    for (const project::PackageDependency& edge : package->Dependencies) {
      dependencies.push_back(boost::json::object{
          {"project_id", edge.ProjectID}, {"version_id", edge.VersionID}, {"required", edge.Required}});
    }
    boost::json::array requiring;
    // The same titles in the same order as the table's last column, but without "direct", which
    // has a field of its own.
    for (const std::string& title : requiredBy(lock, *package)) requiring.push_back(boost::json::string(title));
    packages.push_back(boost::json::object{{"name", package->Name},
                                           {"source", project::SourceName(package->Source)},
                                           {"project_id", package->ProjectID},
                                           {"version_id", package->VersionID},
                                           {"version", package->Version},
                                           {"version_type", JsonVersionType(*package)},
                                           {"url", package->URL},
                                           {"type", package->Type},
                                           {"path", package->Path},
                                           {"size", package->Size},
                                           {"sha512", package->SHA512},
                                           {"direct", package->Direct},
                                           {"required_by", std::move(requiring)},
                                           {"dependencies", std::move(dependencies)}});
  }
  return boost::json::serialize(boost::json::object{{"packages", std::move(packages)}}) + '\n';
}

}  // namespace lumvex::cli
