#include "install/plan_table.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <optional>

#include "base/quote.h"
#include "base/terminal_stream.h"
#include "base/text_columns.h"
#include "install/foreign_files.h"
#include "prompt/prompt.h"

namespace lumvex::install {
namespace {

constexpr double kBytesPerMiB = 1048576.0;

// A block of rows under a heading: title, version, then the row's own
// text. Titles and versions come from the service: shown escaped, and the
// columns sized on what is shown; on a terminal, fitted to its width.
void printBlock(std::ostream& out, std::string_view heading, const std::vector<std::vector<std::string>>& rows,
                std::optional<std::size_t> columns, std::size_t unchanged = 0) {
  out << terminal::Paint(out, terminal::Style::Heading, fmt::format("{} ({})", heading, rows.size() + unchanged))
      << '\n'
      << (columns ? FitColumns(rows, *columns) : FormatColumns(rows));
  // The packages a plan leaves as they are, folded into one row.
  if (unchanged > 0)
    out << fmt::format("  {} installed {} unchanged\n", unchanged, unchanged == 1 ? "package" : "packages");
}

}  // namespace

Result<void> PrintPlan(std::ostream& out, const std::vector<PackagePlan>& plans, const RemovalPlan& removals,
                       bool foldUnchanged, std::optional<std::size_t> columns) {
  std::vector<std::vector<std::string>> packages;
  // Summed as a floating-point number: published sizes are as large as the
  // service says, and no sum of them may overflow.
  double downloadBytes = 0;
  std::size_t unchanged = 0;
  std::vector<std::vector<std::string>> moved;
  for (const PackagePlan& plan : plans) {
    if (plan.Download && !plan.MovedFrom.empty()) {
      moved.push_back({Printable(plan.Project.Project.Title), Printable(plan.Project.Version.VersionNumber),
                       PrintablePath(plan.MovedFrom) + " -> " + PrintablePath(plan.Path)});
      continue;
    }
    if (foldUnchanged && !plan.Download) {
      ++unchanged;
      continue;
    }
    const std::string action = !plan.Download ? terminal::Paint(out, terminal::Style::Reuse, "reuse")
                               : plan.Cached  ? terminal::Paint(out, terminal::Style::Reuse, "cached")
                                              : terminal::Paint(out, terminal::Style::Download, "download");
    packages.push_back({Printable(plan.Project.Project.Title), Printable(plan.Project.Version.VersionNumber),
                        fmt::sprintf("%.2f MiB  %s", static_cast<double>(plan.File.Size) / kBytesPerMiB, action)});
    // What the cache holds comes from no network.
    if (plan.Download && !plan.Cached) downloadBytes += static_cast<double>(plan.File.Size);
  }
  // A move to an older version is no update and is not shown as one.
  std::vector<std::vector<std::string>> updated;
  std::vector<std::vector<std::string>> downgraded;
  for (const plannedUpdate& update : removals.updates) {
    (update.older ? downgraded : updated)
        .push_back({Printable(update.title), Printable(update.from), "-> " + Printable(update.to)});
  }
  // An updated package's old file goes with its update.
  std::vector<std::vector<std::string>> removed;
  for (const plannedRemoval& removal : removals.removes) {
    if (removal.replaced) continue;
    removed.push_back({Printable(removal.title), Printable(removal.version), PrintablePath(removal.path)});
  }
  // A plan that only updates, moves or removes shows no empty package block.
  if (!packages.empty() || unchanged > 0 ||
      (updated.empty() && downgraded.empty() && moved.empty() && removed.empty())) {
    printBlock(out, "Packages", packages, columns, unchanged);
  }
  if (!updated.empty()) printBlock(out, "Updates", updated, columns);
  if (!downgraded.empty()) printBlock(out, "Downgrades", downgraded, columns);
  if (!moved.empty()) printBlock(out, "Moves", moved, columns);
  if (!removed.empty()) printBlock(out, "Removes", removed, columns);
  std::vector<std::vector<std::string>> foreign;
  for (const std::string& path : removals.foreign) {
    LUMVEX_TRY_ASSIGN(const std::string kept, KeptName(path));
    foreign.push_back({PrintablePath(path), "kept as " + PrintablePath(kept)});
  }
  if (!foreign.empty()) printBlock(out, "Replaces files lumvex did not install", foreign, columns);
  for (const std::string& path : removals.changed) {
    out << fmt::format("Keeping {}: it changed since lumvex installed it.\n", PrintablePath(path));
  }
  out << terminal::Paint(out, terminal::Style::Heading,
                         fmt::sprintf("Total download size: %.2f MiB", downloadBytes / kBytesPerMiB))
      << '\n';
  return {};
}

Result<bool> ConfirmPlan(prompt::Console& console, const std::vector<PackagePlan>& plans, const RemovalPlan& removals,
                         confirmOptions options) {
  LUMVEX_TRY(PrintPlan(console.Out(), plans, removals, console.FoldsUnchanged(), console.Columns()));
  if (options.dryRun) {
    console.Out() << "Dry run: nothing was changed.\n";
    return false;
  }
  const bool replacesForeign = !removals.foreign.empty();
  if (replacesForeign && !options.force && console.AnswersWithDefaults()) {
    return Fail(
        "the plan replaces files lumvex did not install; nothing was changed (--force replaces them and keeps each "
        "as <name>.lumvex-old)");
  }
  LUMVEX_TRY_ASSIGN(const bool proceed,
                    prompt::YesNo(console, "Proceed?", !replacesForeign || options.force, options.atEnd));
  if (!proceed) console.Out() << "Canceled by user\n";
  return proceed;
}

}  // namespace lumvex::install
