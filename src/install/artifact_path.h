#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "modrinth/records.h"
#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::install {

// Where a file of a project of the given Modrinth type goes: the last path
// element of the published file name inside the type's install directory.
// A name that would aim at the directory itself or its parent is refused.
Result<std::string> artifactPath(const project::Manifest& manifest, std::string_view projectType,
                                 std::string_view filename);

// The suffix by which the game's loaders skip a file: a mod installed
// switched off ("mods/sodium.jar.disabled").
inline constexpr std::string_view kDisabledSuffix = ".disabled";
bool IsDisabledPath(std::string_view path);
// `path` switched on (without the suffix) or off (with it).
std::string WithEnabledState(std::string_view path, bool enabled);

// Where a run puts the file `file` of a project whose package the lock holds
// at `locked` (none for a project new to the lock). The lock's path is the
// truth: the file it holds stays at that path, whatever its folder or name;
// another file of the project (a new version) goes into the same folder
// under its own published name, since a name given by hand mostly names the
// old version. `enabled` switches the file on or off (a manifest entry says
// which); without it the locked file's state holds, and a project new to
// the lock is on.
Result<std::string> packagePath(const project::Manifest& manifest, std::string_view projectType,
                                const modrinth::VersionFiles& file, const project::Package* locked,
                                std::optional<bool> enabled);

}  // namespace lumvex::install
