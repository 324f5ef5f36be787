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

}  // namespace

Result<bool> PrintProjectsPrompt(prompt::Console& console, const std::vector<packagePlan>& plans) {
  // Titles and version numbers come from the service: shown escaped, and
  // the columns sized on what is shown.
  std::vector<std::pair<std::string, std::string>> shown;
  std::size_t titleWidth = 0;
  std::size_t versionWidth = 0;
  for (const packagePlan& plan : plans) {
    auto& [title, version] =
        shown.emplace_back(Printable(plan.Project.Project.Title), Printable(plan.Project.Version.VersionNumber));
    titleWidth = std::max(titleWidth, title.size());
    versionWidth = std::max(versionWidth, version.size());
  }
  auto& out = console.Out();
  out << fmt::format("Packages ({})\n", plans.size());
  // Summed as a floating-point number: published sizes are as large as the
  // service says, and no sum of them may overflow.
  double downloadBytes = 0;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    const packagePlan& plan = plans[i];
    out << "  " << padRight(shown[i].first, titleWidth + 4) << ' ' << padRight(shown[i].second, versionWidth + 4) << ' '
        << fmt::sprintf("%.2f MiB  %s\n", static_cast<double>(plan.File.Size) / kBytesPerMiB,
                        plan.Download ? "download" : "reuse");
    if (plan.Download) downloadBytes += static_cast<double>(plan.File.Size);
  }
  out << fmt::sprintf("Total download size: %.2f MiB\n", downloadBytes / kBytesPerMiB);
  return prompt::YesNo(console, "Proceed?", true);
}

}  // namespace lumvex::install
