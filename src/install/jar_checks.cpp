/*
 * Reads what the jars in the mods and plugins folders declare and reports where the set does not
 * fit together. checkJars reads each jar's metadata, hands the readable ones to checker and puts
 * problems before warnings. checker first indexes the declared IDs and aliases, then tests each
 * mod that is not bundled against that index and the project's versions. checkJarsInPlace applies
 * the narrower scope to the jars jarsStaying lists, and shows the plan along with the findings
 * before it fails.
 */
#include "install/jar_checks.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/ascii.h"
#include "base/files.h"
#include "base/quote.h"
#include "base/temp_names.h"
#include "install/plan_table.h"
#include "jarmeta/read_jar.h"
#include "jarmeta/version_range.h"
#include "project/paths.h"

namespace lumvex::install {
namespace {

using jarmeta::DeclaredMod;
using jarmeta::MetadataFormat;

// What the game, Java and the loaders provide, and Fabric API with the
// modules it bundles (all named "fabric-..."), which every Fabric pack
// leans on: a mod requiring them misses nothing.
bool isBuiltIn(std::string_view id) {
  // missing consults this list for mods only; a plugin that depends on one of these names is
  // looked up among the plugins instead.
  static const std::set<std::string_view> kBuiltIns = {
      "minecraft", "java",     "fabricloader", "fabric-loader", "quilt_loader", "fabric",     "fabric-api",
      "forge",     "neoforge", "fml",          "javafml",       "lowcodefml",   "mixinextras"};
  return kBuiltIns.contains(id) || id.starts_with("fabric-");
}

// Mods and plugins have names of their own: a plugin never stands in for a
// mod of the same name.
struct modKey {
  bool plugin = false;
  std::string id;
  // The map of providers needs an ordering for its key: mods sort before plugins, then by ID.
  auto operator<=>(const modKey&) const = default;
};

// The kind comes from `mod`, whether it declares the ID or refers to it, so a plugin's references
// are looked up among plugins and a mod's among mods.
modKey keyOf(const DeclaredMod& mod, std::string id) {
  return {.plugin = mod.format == MetadataFormat::Plugin, .id = std::move(id)};
}

// A jar with the metadata read from it. `jar` points into the list given to checkJars, which has
// to outlive this.
struct readJar {
  const checkedJar* jar = nullptr;
  jarmeta::JarMetadata metadata;
};

// One entry of the ID index. `file` is a position in checker's files_ and `mod` points into that
// file's metadata, so files_ must stay unchanged once the index is built.
struct provider {
  std::size_t file = 0;
  const DeclaredMod* mod = nullptr;
};

// A version a file states: "${file.jarVersion}" and the like are filled in
// by a build, and when one was not, the version is unknown.
bool knownVersion(std::string_view version) { return !version.empty() && !version.starts_with("${"); }

// "mods/a.jar (alpha 1.0)", and for a bundled mod where it is bundled:
// "mods/a.jar (lib 0.1, bundled as META-INF/jars/lib.jar)".
std::string who(const readJar& file, const DeclaredMod& mod) {
  std::string name =
      knownVersion(mod.version) ? fmt::format("{} {}", Printable(mod.id), Printable(mod.version)) : Printable(mod.id);
  if (!mod.bundledAt.empty()) name += fmt::format(", bundled as {}", Printable(mod.bundledAt));
  return fmt::format("{} ({})", PrintablePath(file.jar->path), name);
}

// Joined with "or" because meeting one range is enough: the ranges "1.x" and ">=3" read as "1.x"
// or ">=3".
std::string rangesText(const std::vector<std::string>& ranges) {
  std::string out;
  for (const std::string& range : ranges) out += (out.empty() ? "" : " or ") + quote(range);
  return out;
}

// True for an empty list as well: a reference without ranges accepts any version.
bool anyVersion(const std::vector<std::string>& ranges) {
  return std::ranges::all_of(ranges, [](const std::string& range) { return range.empty() || range == "*"; });
}

// " \">=2\"" after the ID a reference names, nothing for any version.
std::string rangeSuffix(const jarmeta::ModReference& reference) {
  return anyVersion(reference.ranges) ? std::string() : fmt::format(" {}", rangesText(reference.ranges));
}

// Whether the provided mod is one the reference names: a breaks entry with
// a range only counts for a version known to be in it.
bool referenceMatches(const jarmeta::ModReference& reference, const DeclaredMod& declarer, const DeclaredMod& present) {
  // Comes before the version test, so a reference without a range matches even a mod whose version
  // is unknown.
  if (anyVersion(reference.ranges)) return true;
  if (!knownVersion(present.version)) return false;
  // The range is read in the syntax of the mod that wrote it, not of the mod being tested.
  auto meets = jarmeta::MeetsAny(jarmeta::RangeSyntaxOf(declarer.format), reference.ranges, present.version);
  // A range that cannot be evaluated counts as no match, so it never produces a finding.
  return meets && *meets;
}

// A release of the game ("1.20.1"): snapshots are ordered by other rules.
bool isRelease(std::string_view version) {
  // "1.20.1" passes, while "24w14a" and "1.21-pre1" fail on characters other than digits and dots.
  // An empty version fails too, which lets callers skip a version that is not set.
  return !version.empty() && std::ranges::all_of(version, [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

class checker {
 public:
  // The index takes its pointers from the member files_, after the move, and not from the
  // parameter. A mod is entered under its own ID and under each alias it provides, bundled mods
  // included.
  checker(const project::Manifest& manifest, std::vector<readJar> files, jarCheckScope scope)
      : manifest_(manifest), files_(std::move(files)), scope_(scope) {
    for (std::size_t i = 0; i < files_.size(); ++i) {
      for (const DeclaredMod& mod : files_[i].metadata.mods) {
        providers_[keyOf(mod, mod.id)].push_back({i, &mod});
        for (const std::string& alias : mod.provides) providers_[keyOf(mod, alias)].push_back({i, &mod});
      }
    }
  }

  void run(std::vector<jarFinding>& findings) {
    duplicates(findings);
    for (const readJar& file : files_) {
      for (const DeclaredMod& mod : file.metadata.mods) {
        // A bundled mod's needs are its carrier's to meet, and the loaders
        // settle bundled copies among themselves.
        if (!mod.bundledAt.empty()) continue;
        breaks(file, mod, findings);
        // A missing mod may still arrive with a download, and the version checks give only
        // warnings, so neither belongs in the narrower scope.
        if (scope_ == jarCheckScope::LastingProblems) continue;
        missing(file, mod, findings);
        versions(file, mod, findings);
      }
    }
  }

 private:
  // Two files provide one ID when at least one of them declares it itself;
  // copies bundled in two files are the loaders' to choose between.
  void duplicates(std::vector<jarFinding>& findings) const {
    for (const auto& [key, all] : providers_) {
      // One entry per file, ordered by position in files_, which fixes the order of the names in
      // the message. An ID that one file declares twice still counts as a single provider.
      std::map<std::size_t, const DeclaredMod*> byFile;
      bool declaredItself = false;
      for (const provider& p : all) {
        auto [where, added] = byFile.emplace(p.file, p.mod);
        // The file's own declaration names it best.
        if (!added && p.mod->bundledAt.empty()) where->second = p.mod;
        declaredItself = declaredItself || p.mod->bundledAt.empty();
      }
      // If a.jar and b.jar both declare "lib", there are two files and a declaration of their own,
      // so it is reported. If both only bundle it, declaredItself stays false and it is not.
      if (byFile.size() < 2 || !declaredItself) continue;
      std::string list;
      for (const auto& [file, mod] : byFile) list += (list.empty() ? "" : " and by ") + who(files_[file], *mod);
      // The finding is filed under the first of the files, though the message names them all.
      findings.push_back({.kind = "duplicate-mod-id",
                          .path = files_[byFile.begin()->first].jar->path,
                          .message = fmt::format("the {} ID {} is provided by {}; keep only one of them",
                                                 key.plugin ? "plugin" : "mod", quote(key.id), list)});
    }
  }

  // Providers include aliases and bundled mods, so a mod can clash with something packed inside
  // another jar.
  void breaks(const readJar& file, const DeclaredMod& mod, std::vector<jarFinding>& findings) const {
    for (const jarmeta::ModReference& reference : mod.breaks) {
      const auto present = providers_.find(keyOf(mod, reference.id));
      if (present == providers_.end()) continue;
      for (const provider& p : present->second) {
        // A jar does not clash with itself, for instance when it bundles the very mod it declares
        // broken.
        if (files_[p.file].jar == file.jar || !referenceMatches(reference, mod, *p.mod)) continue;
        const std::string range = rangeSuffix(reference);
        findings.push_back(
            {.kind = "breaks",
             .path = file.jar->path,
             .message = fmt::format("{} declares that it breaks {}{}, which {} provides; remove one "
                                    "of the two",
                                    who(file, mod), quote(reference.id), range, who(files_[p.file], *p.mod))});
        // One finding per reference is enough, even when several files provide the ID.
        break;
      }
    }
  }

  void missing(const readJar& file, const DeclaredMod& mod, std::vector<jarFinding>& findings) const {
    for (const jarmeta::ModReference& reference : mod.depends) {
      const bool plugin = mod.format == MetadataFormat::Plugin;
      // Only presence counts here. A provider outside the stated range still satisfies the
      // reference; the range is merely shown in the message.
      if ((!plugin && isBuiltIn(reference.id)) || providers_.contains(keyOf(mod, reference.id))) continue;
      const std::string range = rangeSuffix(reference);
      findings.push_back(
          {.kind = "missing-mod",
           .path = file.jar->path,
           .message = fmt::format("{} requires the {} {}{}, which no file{} provides; add what provides it, or "
                                  "remove {}",
                                  who(file, mod), plugin ? "plugin" : "mod ID", quote(reference.id), range,
                                  plugin ? "" : ", the loader or the game", PrintablePath(file.jar->path))});
    }
  }

  // The game's and the loader's versions against the ranges a mod states,
  // and a plugin's api-version against the server's.
  void versions(const readJar& file, const DeclaredMod& mod, std::vector<jarFinding>& findings) const {
    const project::Project& project = manifest_.Project;
    if (mod.format == MetadataFormat::Plugin) {
      // On a server for "1.20.1", a plugin declaring "1.21" gets the warning. One that declares no
      // api-version is passed over, and so is a project version that is not a release.
      if (!mod.apiVersion.empty() && isRelease(project.Minecraft) &&
          jarmeta::CompareVersions(mod.apiVersion, project.Minecraft) > 0) {
        findings.push_back({.problem = false,
                            .kind = "api-version",
                            .path = file.jar->path,
                            .message = fmt::format("{} declares api-version {}, above the server's {}", who(file, mod),
                                                   quote(mod.apiVersion), Printable(project.Minecraft))});
      }
      // Plugins end here: their dependencies are not compared with the game's or the loader's
      // version.
      return;
    }
    const std::string loaderID = loaderIDOf(project.Platform);
    for (const jarmeta::ModReference& reference : mod.depends) {
      const bool game = reference.id == "minecraft";
      // Without the test for an empty loaderID, a platform that has none would match a reference
      // with an empty ID.
      const bool loader = !loaderID.empty() && reference.id == loaderID;
      if (!game && !loader) continue;
      const std::string& version = game ? project.Minecraft : project.PlatformVersion;
      // The loader's version has to pass the same test, so one like "21.1.0-beta" is not compared
      // at all.
      if (!isRelease(version)) continue;
      auto meets = jarmeta::MeetsAny(jarmeta::RangeSyntaxOf(mod.format), reference.ranges, version);
      // A range the loader could not read either is its error to report.
      if (!meets || *meets) continue;
      findings.push_back(
          {.problem = false,
           .kind = game ? "game-version" : "loader-version",
           .path = file.jar->path,
           .message = fmt::format("{} declares {} {}, and the project {} {}", who(file, mod),
                                  game ? "Minecraft" : Printable(reference.id), rangesText(reference.ranges),
                                  game ? "is for" : "has the loader at", Printable(version))});
    }
  }

  // The ID under which mods name the project's loader. For any other platform it is empty, and
  // only the game's version is checked.
  static std::string loaderIDOf(std::string_view platform) {
    if (platform == "fabric") return "fabricloader";
    if (platform == "quilt") return "quilt_loader";
    if (platform == "forge" || platform == "neoforge") return std::string(platform);
    return {};
  }

  // Held by reference, so the manifest must outlive the checker; checkJars uses the checker within
  // a single statement.
  const project::Manifest& manifest_;
  std::vector<readJar> files_;
  jarCheckScope scope_;
  // Being ordered, this also fixes the order of the duplicate findings: mod IDs first, then plugin
  // IDs, each by name.
  std::map<modKey, std::vector<provider>> providers_;
};

bool hasJarName(std::string_view name) {
  // A file named just ".jar" is too short to count, while "A.JAR" is accepted. Temporary names are
  // left out even when they end in ".jar".
  return name.size() > 4 && AsciiEqualFold(name.substr(name.size() - 4), ".jar") && !IsTemporaryName(name);
}

std::vector<std::string> checkedDirectories(const project::Manifest& manifest) {
  const project::Paths paths = manifest.GetPath();
  return {project::CleanPath(paths.ModsPath()), project::CleanPath(paths.PluginsPath())};
}

}  // namespace

bool isCheckedJar(const project::Manifest& manifest, std::string_view path) {
  const std::filesystem::path clean(project::CleanPath(path));
  // The parent is cleaned the same way as the checked folders so that the two compare as text. It
  // must equal one of them, so a jar in a subfolder is not checked.
  const std::string dir = project::CleanPath(clean.parent_path().generic_string());
  const std::vector<std::string> dirs = checkedDirectories(manifest);
  return hasJarName(clean.filename().generic_string()) && std::ranges::find(dirs, dir) != dirs.end();
}

std::vector<jarFinding> checkJars(const project::Manifest& manifest, const std::vector<checkedJar>& jars,
                                  jarCheckScope scope) {
  std::vector<jarFinding> findings;
  std::vector<readJar> files;
  // In path order, so findings come out the same whatever the order of the
  // downloads.
  std::vector<const checkedJar*> inOrder;
  for (const checkedJar& jar : jars) inOrder.push_back(&jar);
  // Sorts pointers instead of jars, which leaves the caller's list as it is and lets readJar point
  // straight into it.
  std::ranges::stable_sort(inOrder, {}, &checkedJar::path);
  for (const checkedJar* each : inOrder) {
    const checkedJar& jar = *each;
    // Opens `content` and not `path`, because a staged download's bytes are not at their final
    // place yet. Messages still name `path`.
    auto metadata = jarmeta::ReadJarMetadata(jar.content, manifest.Project.Platform);
    if (metadata) {
      files.push_back({.jar = &jar, .metadata = std::move(*metadata)});
    } else if (scope == jarCheckScope::Everything) {
      // A jar that cannot be read takes no part in the other checks; in the narrower scope it is
      // left out without a warning.
      findings.push_back({.problem = false,
                          .kind = "unreadable-metadata",
                          .path = jar.path,
                          .message = fmt::format("what {} declares cannot be read, so it is not checked: {}",
                                                 PrintablePath(jar.path), Printable(metadata.error().Message()))});
    }
  }
  checker(manifest, std::move(files), scope).run(findings);
  // Stable, so that problems and warnings each keep the order in which they were found.
  std::ranges::stable_partition(findings, &jarFinding::problem);
  return findings;
}

std::vector<checkedJar> jarsStaying(const project::Manifest& manifest, const std::vector<PackagePlan>& plans,
                                    const RemovalPlan& removals) {
  std::set<std::string> leaving;
  for (const PackagePlan& plan : plans) {
    // A plan without a download keeps the jar that is already there, so that jar is still checked.
    if (plan.Download) leaving.insert(plan.Path);
  }
  for (const plannedRemoval& removal : removals.removes) leaving.insert(removal.path);
  std::vector<checkedJar> jars;
  for (const std::string& dir : checkedDirectories(manifest)) {
    auto names = ListDirectory(dir);
    // A folder that cannot be listed adds no jars and does not stop the check.
    if (!names) continue;
    std::ranges::sort(*names);
    for (const std::string& name : *names) {
      const std::string path = project::CleanPath((std::filesystem::path(dir) / name).generic_string());
      if (!hasJarName(name) || leaving.contains(path)) continue;
      // These files are already in place, so the path in the project is also where the bytes are.
      jars.push_back({.path = path, .content = path});
    }
  }
  return jars;
}

void printJarFindings(std::ostream& out, const std::vector<jarFinding>& findings) {
  for (const jarFinding& finding : findings) {
    out << (finding.problem ? "Problem: " : "Warning: ") << finding.message << '\n';
  }
}

Result<void> stopForProblems(const std::vector<jarFinding>& findings) {
  // Warnings are not counted: a list holding nothing else lets the run go on.
  const auto problems = std::ranges::count_if(findings, &jarFinding::problem);
  if (problems == 0) return {};
  return Fail(
      fmt::format("the files would not load together ({} {}); nothing was changed, and --no-checks "
                  "installs them anyway",
                  problems, problems == 1 ? "problem" : "problems"));
}

Result<void> checkJarsInPlace(Environment& env, const project::Manifest& manifest,
                              const std::vector<PackagePlan>& plans, const RemovalPlan& removals) {
  if (!env.checkJars) return {};
  const std::vector<jarFinding> findings =
      checkJars(manifest, jarsStaying(manifest, plans, removals), jarCheckScope::LastingProblems);
  // The narrower scope yields no warnings, so any finding that gets past this line makes
  // stopForProblems fail.
  if (findings.empty()) return {};
  PrintPlan(env.console.Out(), plans, removals);
  printJarFindings(env.console.Out(), findings);
  return stopForProblems(findings);
}

}  // namespace lumvex::install
