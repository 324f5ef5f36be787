#include "install/plan_table.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>

#include "base/quote.h"
#include "base/utf8.h"
#include "prompt/prompt.h"

namespace lumvex::install {
namespace {

constexpr double kBytesPerMiB = 1048576.0;

// `text` padded with blanks on the right to `width` characters (code
// points); a longer text is kept whole.
std::string padRight(const std::string& text, std::size_t width) {
  const std::size_t length = utf8::Length(text);
  return length >= width ? text : text + std::string(width - length, ' ');
}

// A block of rows under a heading: title and version in columns as wide as
// their longest entry plus four, then the row's own text. Titles and
// versions come from the service: shown escaped, and the columns sized on
// what is shown.
struct tableRow {
  std::string title;
  std::string version;
  std::string rest;
};

void printBlock(std::ostream& out, std::string_view heading, const std::vector<tableRow>& rows) {
  std::size_t titleWidth = 0;
  std::size_t versionWidth = 0;
  for (const tableRow& row : rows) {
    titleWidth = std::max(titleWidth, row.title.size());
    versionWidth = std::max(versionWidth, row.version.size());
  }
  out << fmt::format("{} ({})\n", heading, rows.size());
  for (const tableRow& row : rows) {
    out << "  " << padRight(row.title, titleWidth + 4) << ' ' << padRight(row.version, versionWidth + 4) << ' '
        << row.rest << '\n';
  }
}

}  // namespace

void PrintPlan(std::ostream& out, const std::vector<packagePlan>& plans, const removalPlan& removals) {
  std::vector<tableRow> packages;
  // Summed as a floating-point number: published sizes are as large as the
  // service says, and no sum of them may overflow.
  double downloadBytes = 0;
  for (const packagePlan& plan : plans) {
    packages.push_back({Printable(plan.Project.Project.Title), Printable(plan.Project.Version.VersionNumber),
                        fmt::sprintf("%.2f MiB  %s", static_cast<double>(plan.File.Size) / kBytesPerMiB,
                                     plan.Download ? "download" : "reuse")});
    if (plan.Download) downloadBytes += static_cast<double>(plan.File.Size);
  }
  printBlock(out, "Packages", packages);
  if (!removals.removes.empty()) {
    std::vector<tableRow> removed;
    for (const plannedRemoval& removal : removals.removes) {
      removed.push_back({Printable(removal.title), Printable(removal.version), Printable(removal.path)});
    }
    printBlock(out, "Removes", removed);
  }
  for (const std::string& path : removals.changed) {
    out << fmt::format("Keeping {}: it changed since lumvex installed it.\n", Printable(path));
  }
  out << fmt::sprintf("Total download size: %.2f MiB\n", downloadBytes / kBytesPerMiB);
}

Result<bool> ConfirmPlan(prompt::Console& console, const std::vector<packagePlan>& plans, const removalPlan& removals,
                         bool dryRun) {
  PrintPlan(console.Out(), plans, removals);
  if (dryRun) {
    console.Out() << "Dry run: nothing was changed.\n";
    return false;
  }
  LUMVEX_TRY_ASSIGN(const bool proceed, prompt::YesNo(console, "Proceed?", true));
  if (!proceed) console.Out() << "Canceled by user\n";
  return proceed;
}

}  // namespace lumvex::install
