#include "project/targets.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "base/quote.h"
#include "base/word_list.h"

namespace lumvex::project {

Result<void> CheckTargets(const Project& project) {
  // An empty value is what a file without the key holds: it targets nothing
  // in particular and stays allowed.
  if (!project.Platform.empty() &&
      std::ranges::none_of(kPlatforms, [&](const PlatformRow& row) { return row.id == project.Platform; })) {
    std::array<std::string_view, kPlatforms.size()> ids;
    std::ranges::transform(kPlatforms, ids.begin(), &PlatformRow::id);
    return Fail(fmt::format("lumvex.toml: platform {} is not a platform lumvex knows; use {}", quote(project.Platform),
                            ListOf(ids, "or")));
  }
  if (!project.Side.empty() && std::ranges::find(kSides, project.Side) == kSides.end()) {
    return Fail(fmt::format("lumvex.toml: side {} is not a side; use {}", quote(project.Side), ListOf(kSides, "or")));
  }
  return {};
}

}  // namespace lumvex::project
