#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "base/error.h"
#include "project/kinds.h"
#include "project/manifest.h"

namespace lumvex::project {

struct PlatformRow {
  std::string_view id;  // as the manifest holds it
  std::string_view displayName;
};

// The platforms a project can target, in the order init offers them (the
// latest added last, so the numbers of the others stay).
inline constexpr std::array<PlatformRow, 10> kPlatforms{{
    {"vanilla", "Vanilla"},
    {"forge", "Forge"},
    {"fabric", "Fabric"},
    {"neo_forge", "NeoForge"},
    {"bukkit", "Bukkit"},
    {"folia", "Folia"},
    {"paper", "Paper"},
    {"spigot", "Spigot"},
    {"sponge", "Sponge"},
    {"quilt", "Quilt"},
}};

// Whether the platform runs plugins (a server) rather than mods.
constexpr bool IsPluginPlatform(std::string_view platform) {
  return std::ranges::find(kPluginPlatforms, platform) != kPluginPlatforms.end();
}

inline constexpr std::array<std::string_view, 3> kSides{"client", "server", "both"};

// Refuses a `platform` or `side` that names no known value, listing the
// values allowed: a typo there would otherwise install for nothing. Empty
// values (keys left out) pass.
Result<void> CheckTargets(const Project& project);

}  // namespace lumvex::project
