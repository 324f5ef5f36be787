#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "project/manifest.h"

namespace lumvex::install {

// Where a file of a project of the given Modrinth type goes: the last path
// element of the published file name inside the type's install directory.
// A name that would aim at the directory itself or its parent is refused.
Result<std::string> artifactPath(const project::Manifest& manifest, std::string_view projectType,
                                 std::string_view filename);

}  // namespace lumvex::install
