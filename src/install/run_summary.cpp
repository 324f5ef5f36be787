/*
 * Sorts the applied plan's packages into downloads and moves, gathers the removals worth naming,
 * and builds one sentence for each group that is not empty.
 */
#include "install/run_summary.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include "base/quote.h"
#include "base/word_list.h"

namespace lumvex::install {
namespace {

constexpr double kBytesPerMiB = 1048576.0;

std::string joined(const std::vector<std::string>& names) {
  // The views borrow from `names`, which outlives this call.
  const std::vector<std::string_view> words(names.begin(), names.end());
  return ListOf(words, "and");
}

}  // namespace

std::vector<std::string> runSummary(const std::vector<PackagePlan>& plans, const RemovalPlan& removals,
                                    std::chrono::steady_clock::duration took) {
  std::size_t installed = 0;
  double bytes = 0;
  std::vector<std::string> moved;
  for (const PackagePlan& plan : plans) {
    if (!plan.Download) continue;
    // A moved package counts towards neither the number installed nor the size: two downloads and
    // one move give "Installed 2 packages".
    if (!plan.MovedFrom.empty()) {
      moved.push_back(Printable(plan.Project.Project.Title));
      continue;
    }
    ++installed;
    bytes += static_cast<double>(plan.File.Size);
  }
  std::vector<std::string> removed;
  for (const plannedRemoval& removal : removals.removes) {
    // A replaced file is not reported as removed; one without a title goes by its path.
    if (!removal.replaced)
      removed.push_back(removal.title.empty() ? PrintablePath(removal.path) : Printable(removal.title));
  }
  std::vector<std::string> lines;
  if (installed > 0) {
    const double seconds = std::chrono::duration<double>(took).count();
    // One package of 1572864 bytes in 2.34 s gives "Installed 1 package (1.50 MiB) in 2.3 s."
    lines.push_back(fmt::sprintf("Installed %d %s (%.2f MiB) in %.1f s.", installed,
                                 installed == 1 ? "package" : "packages", bytes / kBytesPerMiB, seconds));
  }
  if (!moved.empty()) lines.push_back(fmt::format("Moved {}.", joined(moved)));
  if (!removed.empty()) lines.push_back(fmt::format("Removed {}.", joined(removed)));
  // Keeps the result from being empty, also when every removal was a replacement.
  if (lines.empty()) lines.emplace_back("Saved the project; every file was in place already.");
  return lines;
}

}  // namespace lumvex::install
