#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "install/plan.h"
#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::install {

// The sides a version runs on, as flags.
enum class Side : std::uint8_t { None = 0, Client = 1, Server = 2, Both = 3 };

// "client", "server" and "both"; any other text gives Side::None.
Side SideFromManifest(std::string_view side);
// Whether a version with this Modrinth environment runs on one of `side`.
bool Supports(std::string_view environment, Side side);
// The side test of a version against the manifest's side.
bool IsVersionApplicable(const modrinth::Version& version, const project::Manifest& manifest);

// The manifest identifier "neo_forge" is the loader name "neoforge".
std::string NormalizedPlatform(std::string_view platform);
bool isOneOf(std::string_view value, const std::vector<std::string>& list);
// The loaders whose mods run on a platform (a normalised one, or a
// manifest identifier), its own first: Quilt runs Fabric's mods too.
std::vector<std::string> PlatformLoaders(std::string_view platform);
// Whether one of a version's loaders runs on the (normalised) platform.
bool supportsLoader(const std::vector<std::string>& loaders, std::string_view platform);
// Orders a mod's versions as they are tried where the platform runs more
// than one loader's mods: those for its own loader first, then the next
// loader's, each in the service's order. Any other list stays as it is.
void putOwnLoaderFirst(std::vector<modrinth::Version>& versions, const project::Manifest& manifest,
                       const modrinth::DetailedProject& project);

// The loaders a version of a project of this kind may list to suit the
// platform, as the service's filters name them, its own first: code
// projects need one of the platform's loaders (PlatformLoaders); the other
// kinds are not asked by loader.
std::vector<std::string> loadersOfKind(std::string_view kind, std::string_view platform);

// The kind of content a project is, as the rules below and the install
// directories use it. The service's v2 records call plugins and data packs
// "mod" and show the real kind only in the project's loaders: a "mod" whose
// loaders are all plugin loaders is a "plugin", one whose only loader is
// "datapack" is a "datapack", and one with plugin loaders beside others is
// a "plugin" on a plugin platform (`platform` is the manifest's) and a "mod"
// anywhere else. Every other type is kept as it is.
std::string ProjectKind(const modrinth::DetailedProject& project, std::string_view platform);

// Whether a project's record lets its files be of `kind` (a kind of
// ProjectKind): its own kind, or "datapack" for a project that also ships
// data packs (a "datapack" loader beside mod loaders).
bool AdmitsKind(const modrinth::DetailedProject& project, std::string_view kind);

// The sides a pack put a file on (the `env` of its index, which the lock
// keeps): those it marks "required" or "optional". None when no pack said.
Side SidesOfEnv(const std::optional<project::PackageEnv>& env);

// Whether fp.Version may go into the project; on refusal the error says why.
// A project a pack put on the manifest's side (`packed`; on a project for
// both sides, on either) passes the side rules whatever its type and its
// version's environment say: the pack's author chose it for that side.
Result<void> checkProject(const project::Manifest& manifest, const FullProject& fp, Side packed = Side::None);

// The side rules of checkProject alone: shaders and resource packs are no
// server's, and a version that declares its sides must run on the
// manifest's.
Result<void> CheckSide(const project::Manifest& manifest, const FullProject& fp);

// Puts the first version the manifest accepts, in the service's order (for
// the platform's own loader first, see putOwnLoaderFirst), into
// fp.Version. Without one, fp.Version is cleared and the last refusal (or
// "no valid versions found") is returned.
Result<void> applicableVersion(const std::vector<modrinth::Version>& versions, const project::Manifest& manifest,
                               FullProject& fp, Side packed = Side::None);

}  // namespace lumvex::install
