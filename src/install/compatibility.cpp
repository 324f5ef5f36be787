#include "install/compatibility.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "base/quote.h"
#include "project/kinds.h"

namespace lumvex::install {
namespace {

// Sides on which a version with the given Modrinth environment runs.
// "server_only" counts as both sides; only "dedicated_server_only" is the
// server alone.
const std::map<std::string, Side, std::less<>> environmentSides{
    {"client_only", Side::Client},
    {"server_only", Side::Both},
    {"dedicated_server_only", Side::Server},
    {"client_and_server", Side::Both},
    {"server_only_client_optional", Side::Both},
    {"client_only_server_optional", Side::Both},
    {"client_or_server_prefers_both", Side::Both},
    {"client_or_server", Side::Both},
    {"singleplayer_only", Side::Client},
};

// The loader the service lists for the data pack versions of a project.
const std::string kDatapackLoader = "datapack";
// Every loader the service files under plugins, the proxies included.
const std::vector<std::string> pluginLoaders{"bukkit", "bungeecord", "folia",    "paper",    "purpur",
                                             "spigot", "sponge",     "velocity", "waterfall"};

// Versions whose sides were never declared: the service says "unknown",
// older answers leave the member out.
bool declaresSides(std::string_view environment) { return !environment.empty() && environment != "unknown"; }

bool loadsKind(const std::string& platform, const project::Kind& kind) {
  return std::ranges::find(kind.platforms, platform) != kind.platforms.end();
}

// The platform and loader tests of a code project (a kind bound to loaders).
Result<void> checkCodeProject(const project::Kind& kind, const std::string& platform,
                              const modrinth::DetailedProject& project, const modrinth::Version& version) {
  if (!loadsKind(platform, kind)) {
    return Fail(fmt::format("{} {} cannot be installed on {}", kind.key, quote(project.Title), platform));
  }
  if (!supportsLoader(version.Loaders, platform)) {
    return Fail(fmt::format("{} {} has no {} version", kind.key, quote(project.Title), platform));
  }
  return {};
}

// Where a platform loads the mods of more than one loader (Quilt loads
// Fabric's), a mod's versions for the platform's own loader are tried
// first, then those for the next, each in the service's order.
bool triesLoadersInTurn(const project::Manifest& manifest, const modrinth::DetailedProject& project) {
  return project.ProjectType == project::kMod.key && PlatformLoaders(manifest.Project.Platform).size() > 1;
}

// The place of the first of `loaders` that the version lists; past the end
// for none.
std::size_t loaderRank(const modrinth::Version& version, const std::vector<std::string>& loaders) {
  for (std::size_t rank = 0; rank < loaders.size(); ++rank) {
    if (std::ranges::any_of(version.Loaders,
                            [&](const std::string& loader) { return NormalizedPlatform(loader) == loaders[rank]; })) {
      return rank;
    }
  }
  return loaders.size();
}

Result<void> sideRules(const project::Manifest& manifest, const modrinth::DetailedProject& project,
                       const modrinth::Version& version) {
  const project::Kind* kind = project::FindKind(project.ProjectType);
  if (kind != nullptr && kind->clientOnly) {
    if (manifest.Project.Side == "server") {
      return Fail(fmt::format("{} {} cannot be installed in a server project", kind->key, quote(project.Title)));
    }
    return {};
  }
  if (!declaresSides(version.Environment)) return {};
  if (!IsVersionApplicable(version, manifest)) {
    return Fail(fmt::format("project {} does not support the {} side", quote(project.Title), manifest.Project.Side));
  }
  return {};
}

// checkProject without copying the project record for every version tried.
Result<void> checkVersion(const project::Manifest& manifest, const modrinth::DetailedProject& project,
                          const modrinth::Version& version, Side packed) {
  const std::string platform = NormalizedPlatform(manifest.Project.Platform);
  const project::Kind* kind = project::FindKind(project.ProjectType);
  const bool packedForSide =
      (static_cast<std::uint8_t>(packed) & static_cast<std::uint8_t>(SideFromManifest(manifest.Project.Side))) != 0;
  if (kind != nullptr && kind->LoaderBound()) {
    LUMVEX_TRY(checkCodeProject(*kind, platform, project, version));
  } else if (kind == &project::kDatapack && !version.Loaders.empty() &&
             !supportsLoader(version.Loaders, kDatapackLoader)) {
    // A project that ships mods and data packs: only its data pack
    // versions are data packs.
    return Fail(fmt::format("datapack {} has no data pack version", quote(project.Title)));
  }
  if (packedForSide) return {};
  return sideRules(manifest, project, version);
}

// The first version of `versions` the manifest accepts, into fp.Version;
// without one, the last refusal.
Result<void> firstApplicable(const std::vector<modrinth::Version>& versions, const project::Manifest& manifest,
                             FullProject& fp, Side packed) {
  Result<void> last;
  for (const modrinth::Version& version : versions) {
    last = checkVersion(manifest, fp.Project, version, packed);
    if (last) {
      fp.Version = version;
      return {};
    }
  }
  return last;
}

}  // namespace

Side SideFromManifest(std::string_view side) {
  if (side == "both") return Side::Both;
  if (side == "client") return Side::Client;
  if (side == "server") return Side::Server;
  return Side::None;
}

bool Supports(std::string_view environment, Side side) {
  const auto it = environmentSides.find(environment);
  if (it == environmentSides.end()) return false;
  // One shared bit is enough. "client_and_server" (3) against Side::Server (2) gives 2, so it
  // fits; "client_only" (1) against 2 gives 0 and does not. A "both" manifest (3) accepts a
  // client-only version too, while Side::None (0) fits nothing.
  return (static_cast<std::uint8_t>(it->second) & static_cast<std::uint8_t>(side)) != 0;
}

bool IsVersionApplicable(const modrinth::Version& version, const project::Manifest& manifest) {
  return Supports(version.Environment, SideFromManifest(manifest.Project.Side));
}

std::string NormalizedPlatform(std::string_view platform) {
  return platform == "neo_forge" ? std::string("neoforge") : std::string(platform);
}

std::vector<std::string> PlatformLoaders(std::string_view platform) {
  if (platform == "quilt") return {"quilt", "fabric"};
  return {NormalizedPlatform(platform)};
}

void putOwnLoaderFirst(std::vector<modrinth::Version>& versions, const project::Manifest& manifest,
                       const modrinth::DetailedProject& project) {
  if (!triesLoadersInTurn(manifest, project)) return;
  const std::vector<std::string> loaders = PlatformLoaders(manifest.Project.Platform);
  std::ranges::stable_sort(versions, {},
                           [&](const modrinth::Version& version) { return loaderRank(version, loaders); });
}

bool AdmitsKind(const modrinth::DetailedProject& project, std::string_view kind) {
  if (kind == project.ProjectType) return true;
  return kind == project::kDatapack.key && project.ProjectType == project::kMod.key &&
         isOneOf(kDatapackLoader, project.Loaders);
}

Side SidesOfEnv(const std::optional<project::PackageEnv>& env) {
  if (!env) return Side::None;
  // Only a side the pack names is one it chose; of the others it said
  // nothing.
  const auto on = [](const std::string& value, Side side) {
    return value == "required" || value == "optional" ? static_cast<int>(side) : 0;
  };
  return static_cast<Side>(on(env->client, Side::Client) | on(env->server, Side::Server));
}

bool isOneOf(std::string_view value, const std::vector<std::string>& list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

std::vector<std::string> loadersOfKind(std::string_view kind, std::string_view platform) {
  const project::Kind* known = project::FindKind(kind);
  if (known != nullptr && known->LoaderBound()) return PlatformLoaders(platform);
  return {};
}

bool supportsLoader(const std::vector<std::string>& loaders, std::string_view platform) {
  const std::vector<std::string> accepted = PlatformLoaders(platform);
  return std::any_of(loaders.begin(), loaders.end(),
                     [&](const std::string& loader) { return isOneOf(NormalizedPlatform(loader), accepted); });
}

std::string ProjectKind(const modrinth::DetailedProject& project, std::string_view platform) {
  if (project.ProjectType != project::kMod.key) return project.ProjectType;
  const std::vector<std::string>& loaders = project.Loaders;
  const auto isPluginLoader = [](const std::string& loader) { return isOneOf(loader, pluginLoaders); };
  if (std::any_of(loaders.begin(), loaders.end(), isPluginLoader) &&
      (std::all_of(loaders.begin(), loaders.end(), isPluginLoader) ||
       loadsKind(NormalizedPlatform(platform), project::kPlugin))) {
    return std::string(project::kPlugin.key);
  }
  if (loaders.size() == 1 && loaders.front() == kDatapackLoader) return std::string(project::kDatapack.key);
  return std::string(project::kMod.key);
}

Result<void> CheckSide(const project::Manifest& manifest, const FullProject& fp) {
  return sideRules(manifest, fp.Project, fp.Version);
}

Result<void> checkProject(const project::Manifest& manifest, const FullProject& fp, Side packed) {
  return checkVersion(manifest, fp.Project, fp.Version, packed);
}

Result<void> applicableVersion(const std::vector<modrinth::Version>& versions, const project::Manifest& manifest,
                               FullProject& fp, Side packed) {
  fp.Version = {};
  if (versions.empty()) {
    return Fail(fmt::format("no valid versions found for project {}", quote(fp.Project.Title)));
  }
  if (triesLoadersInTurn(manifest, fp.Project)) {
    std::vector<modrinth::Version> ordered = versions;
    putOwnLoaderFirst(ordered, manifest, fp.Project);
    return firstApplicable(ordered, manifest, fp, packed);
  }
  return firstApplicable(versions, manifest, fp, packed);
}

}  // namespace lumvex::install
