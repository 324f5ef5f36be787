/*
 * Translates between the manifest's platform names and the loader keys of a pack's dependencies.
 * Both directions search the same table, so a pair added there works for export and import alike.
 */
#include "modpack/loaders.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "base/quote.h"

namespace lumvex::modpack {
namespace {

struct LoaderKey {
  std::string_view platform;
  std::string_view key;
};

// The two names can differ: "neo_forge" in a manifest is "neoforge" in a pack.
constexpr std::array<LoaderKey, 4> kLoaderKeys{
    {{"fabric", "fabric-loader"}, {"quilt", "quilt-loader"}, {"forge", "forge"}, {"neo_forge", "neoforge"}}};
// Listed only to give plugin platforms a clearer error than unknown ones.
constexpr std::array<std::string_view, 5> kPluginPlatforms{"bukkit", "folia", "paper", "spigot", "sponge"};

}  // namespace

Result<std::optional<std::string>> LoaderKeyOfPlatform(std::string_view platform) {
  // Success without a key: vanilla has no loader to name.
  if (platform == "vanilla") return std::nullopt;
  const auto found = std::ranges::find(kLoaderKeys, platform, &LoaderKey::platform);
  if (found != kLoaderKeys.end()) return std::string(found->key);
  if (std::ranges::find(kPluginPlatforms, platform) != kPluginPlatforms.end()) {
    return Fail(
        fmt::format("a project for {} cannot be exported: Modrinth packs hold mods for Fabric, Quilt, Forge, "
                    "NeoForge or vanilla Minecraft, not plugins",
                    quote(platform)));
  }
  return Fail(fmt::format("a project for {} cannot be exported: the platform is unknown", quote(platform)));
}

// "minecraft" is not in the table and would fail here, so callers must set it aside first.
Result<std::string> PlatformOfLoaderKey(std::string_view key) {
  const auto found = std::ranges::find(kLoaderKeys, key, &LoaderKey::key);
  if (found == kLoaderKeys.end()) {
    return Fail(fmt::format("the pack needs the loader {}, which lumvex does not support", quote(key)));
  }
  return std::string(found->platform);
}

}  // namespace lumvex::modpack
