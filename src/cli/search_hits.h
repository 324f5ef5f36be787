#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "modrinth/records.h"
#include "prompt/console.h"

namespace lumvex::cli {

// Lists search hits as a numbered menu ("  [n] title (author)") and asks
// for one by number; returns the chosen hit's project ID.
Result<std::string> chooseSearchHit(prompt::Console& console, const std::vector<modrinth::Project>& hits);

// The facet that limits a search to projects for a Minecraft version.
std::vector<std::vector<std::string>> minecraftVersionFacets(const std::string& minecraft);

}  // namespace lumvex::cli
