#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "install/plan.h"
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
std::string normalizedPlatform(std::string_view platform);
bool isOneOf(std::string_view value, const std::vector<std::string>& list);
bool supportsLoader(const std::vector<std::string>& loaders, std::string_view platform);

// The loaders a version of a project of this kind must list to suit the
// platform, as the service's filters name them: code projects need the
// platform's loader; the other kinds are not asked by loader.
std::vector<std::string> loadersOfKind(std::string_view kind, std::string_view platform);

// The kind of content a project is, as the rules below and the install
// directories use it. The service's v2 records call plugins and data packs
// "mod" and show the real kind only in the project's loaders: a "mod" whose
// loaders are all plugin loaders is a "plugin", one whose only loader is
// "datapack" is a "datapack", and one with plugin loaders beside others is
// a "plugin" on a plugin platform (`platform` is the manifest's) and a "mod"
// anywhere else. Every other type is kept as it is.
std::string projectKind(const modrinth::DetailedProject& project, std::string_view platform);

// Whether fp.Version may go into the project; on refusal the error says why.
Result<void> checkProject(const project::Manifest& manifest, const FullProject& fp);

// Puts the first version the manifest accepts, in the service's order, into
// fp.Version. Without one, fp.Version is cleared and the last refusal (or
// "no valid versions found") is returned.
Result<void> applicableVersion(const std::vector<modrinth::Version>& versions, const project::Manifest& manifest,
                               FullProject& fp);

}  // namespace lumvex::install
