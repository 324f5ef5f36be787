#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace lumvex::posix {

// The error of the failed call just made, for `operation` on `path`
// ("stat mods/a.jar"): errno is taken before the message is built, since
// building it may call the allocator.
Error LastError(std::string_view operation, const std::filesystem::path& path);
// The same for an operation from one path to another ("rename a to b").
Error LastError(std::string_view operation, const std::filesystem::path& from, const std::filesystem::path& to);
// The same for an operation on no path ("sync file system").
Error LastError(std::string_view operation);

}  // namespace lumvex::posix
