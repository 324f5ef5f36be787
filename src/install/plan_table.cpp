#include "install/plan_table.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>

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

}  // namespace

Result<bool> PrintProjectsPrompt(prompt::Console& console, const std::vector<packagePlan>& plans) {
  std::size_t titleWidth = 0;
  std::size_t versionWidth = 0;
  for (const packagePlan& plan : plans) {
    titleWidth = std::max(titleWidth, plan.Project.Project.Title.size());
    versionWidth = std::max(versionWidth, plan.Project.Version.VersionNumber.size());
  }
  auto& out = console.Out();
  out << fmt::format("Packages ({})\n", plans.size());
  std::int64_t downloadBytes = 0;
  for (const packagePlan& plan : plans) {
    out << "  " << padRight(plan.Project.Project.Title, titleWidth + 4) << ' '
        << padRight(plan.Project.Version.VersionNumber, versionWidth + 4) << ' '
        << fmt::sprintf("%.2f MiB  %s\n", static_cast<double>(plan.File.Size) / kBytesPerMiB,
                        plan.Download ? "download" : "reuse");
    if (plan.Download) downloadBytes += plan.File.Size;
  }
  out << fmt::sprintf("Total download size: %.2f MiB\n", static_cast<double>(downloadBytes) / kBytesPerMiB);
  return prompt::YesNo(console, "Proceed?", true);
}

}  // namespace lumvex::install
