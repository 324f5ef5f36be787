#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "modrinth/records.h"
#include "project/manifest.h"
#include "prompt/console.h"

namespace lumvex::cli {

// What a menu row says of a hit after its number.
using HitDescription = std::function<std::string(const modrinth::Project&)>;

// "title (author)", from the service's texts without terminal controls.
std::string titleAndAuthor(const modrinth::Project& hit);

// Lists search hits as a numbered menu ("  [n] " and the description),
// then `footer` when there is one, and asks for one by number; returns the
// chosen hit's project ID.
Result<std::string> chooseSearchHit(prompt::Console& console, const std::vector<modrinth::Project>& hits,
                                    const HitDescription& describe = titleAndAuthor, std::string_view footer = {});

// The facet that limits a search to projects for a Minecraft version.
std::vector<std::vector<std::string>> minecraftVersionFacets(const std::string& minecraft);

// The facets of a search for what a project can install: its Minecraft
// version, and code for its platform (mods for its loader, plugins for its
// plugin platform), data packs, and on clients resource packs and shaders.
std::vector<std::vector<std::string>> projectFacets(const project::Project& project);

}  // namespace lumvex::cli
