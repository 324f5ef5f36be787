#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex::install {

// What is at the path where a package's file belongs.
enum class FileState {
  Intact,    // a regular file with the recorded digest
  Missing,   // nothing there
  Changed,   // a regular file with other bytes
  NotAFile,  // a directory, a link or anything else that is no regular file
};

// Looks at `path` without following a symbolic link there. With an empty
// `sha512` (a hand-written local package records none) any regular file
// is intact.
Result<FileState> InspectInstalledFile(const std::string& path, std::string_view sha512);

}  // namespace lumvex::install
