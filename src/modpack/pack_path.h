#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex::modpack {

// The path a pack gives for a file (an index entry, or an override entry
// without its folder), checked to stay inside the project: refused when it
// is empty, absolute, starts with a separator ("/" or "\") or a drive
// ("C:"), holds a ".." element or a NUL byte, or names lumvex's own files
// (lumvex.toml, lumvex.lock, ".lumvex*"). The result is the cleaned path
// with "/".
Result<std::string> CheckPackPath(std::string_view path);

}  // namespace lumvex::modpack
