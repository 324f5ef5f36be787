#include "project/targets.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "base/quote.h"

namespace lumvex::project {
namespace {

template <class Values>
std::string listOf(const Values& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    text += i == 0 ? "" : (i + 1 == values.size() ? " or " : ", ");
    text += values[i];
  }
  return text;
}

}  // namespace

Result<void> CheckTargets(const Project& project) {
  // An empty value is what a file without the key holds: it targets nothing
  // in particular and stays allowed.
  if (!project.Platform.empty() &&
      std::ranges::none_of(kPlatforms, [&](const PlatformRow& row) { return row.id == project.Platform; })) {
    std::array<std::string_view, kPlatforms.size()> ids;
    std::ranges::transform(kPlatforms, ids.begin(), &PlatformRow::id);
    return Fail(fmt::format("lumvex.toml: platform {} is not a platform lumvex knows; use {}", quote(project.Platform),
                            listOf(ids)));
  }
  if (!project.Side.empty() && std::ranges::find(kSides, project.Side) == kSides.end()) {
    return Fail(fmt::format("lumvex.toml: side {} is not a side; use {}", quote(project.Side), listOf(kSides)));
  }
  return {};
}

}  // namespace lumvex::project
