#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "project/paths.h"

namespace lumvex::project {

// One kind of content lumvex installs, known by its Modrinth project type.
struct Kind {
  // The Modrinth project type: "mod", "plugin", ...
  std::string_view key;
  // Its key in the manifest's [paths] table.
  std::string_view pathsKey;
  // Where its files go when [paths] does not say, below the project
  // directory.
  std::string_view defaultDirectory;
  // The [paths] field that overrides the default.
  std::string Paths::*configured;
  // The platforms that load it, whose loaders a version must list; empty
  // for a kind any platform takes as it is.
  std::span<const std::string_view> platforms;
  // Only a game client loads it, never a server.
  bool clientOnly = false;

  // Whether versions of this kind are chosen by the platform's loaders.
  bool LoaderBound() const { return !platforms.empty(); }
};

inline constexpr std::array<std::string_view, 4> kModPlatforms{"fabric", "quilt", "forge", "neoforge"};
inline constexpr std::array<std::string_view, 5> kPluginPlatforms{"bukkit", "folia", "paper", "spigot", "sponge"};

inline constexpr Kind kMod{"mod", "mods", "mods", &Paths::Mods, kModPlatforms};
inline constexpr Kind kResourcePack{"resourcepack", "resource_packs", "resourcepacks", &Paths::ResourcePacks, {}, true};
inline constexpr Kind kDatapack{"datapack", "datapacks", "world/datapacks", &Paths::Datapacks};
inline constexpr Kind kShader{"shader", "shaders", "shaderpacks", &Paths::Shaders, {}, true};
inline constexpr Kind kPlugin{"plugin", "plugins", "plugins", &Paths::Plugins, kPluginPlatforms};

// Every kind, in the order of the [paths] table and of Paths::Directories().
inline constexpr std::array<const Kind*, 5> kKinds{&kMod, &kResourcePack, &kDatapack, &kShader, &kPlugin};

// The kind of a Modrinth project type; none for a type lumvex does not
// install.
const Kind* FindKind(std::string_view key);

}  // namespace lumvex::project
