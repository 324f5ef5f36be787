#pragma once

#include <string_view>
#include <system_error>

namespace lumvex::testing {

// What renaming a file over a directory fails with: EISDIR on POSIX, access
// denied on Windows.
#ifdef _WIN32
inline constexpr std::errc kRenameOverDirectory = std::errc::permission_denied;
inline constexpr std::string_view kRenameOverDirectoryText = "Permission denied";
#else
inline constexpr std::errc kRenameOverDirectory = std::errc::is_a_directory;
inline constexpr std::string_view kRenameOverDirectoryText = "Is a directory";
#endif

}  // namespace lumvex::testing
