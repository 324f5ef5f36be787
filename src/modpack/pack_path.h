#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex::modpack {

// How errors about a pack's paths name it.
inline constexpr std::string_view kPackOrigin = "the pack";

// The path a pack gives for a file (an index entry, or an override entry
// without its folder), checked by the project's path rule as far as it can
// be without the folder it goes to (project/path_rule.h), and refused when
// its file name is one of lumvex's temporary files. The result is the
// cleaned path with "/".
Result<std::string> CheckPackPath(std::string_view path);

}  // namespace lumvex::modpack
