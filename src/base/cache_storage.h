#pragma once

#include <cstdint>
#include <filesystem>

#include "base/error.h"
#include "base/file_descriptor.h"

namespace lumvex {

// What the user's download cache needs of the system, apart from the file
// toolkit (files.h). Each platform has its own implementation
// (posix/cache_storage.cpp, windows/cache_storage.cpp).

// The folder of the user's download cache: $LUMVEX_CACHE_DIR, else
// $XDG_CACHE_HOME/lumvex, else ~/.cache/lumvex; on Windows
// $LUMVEX_CACHE_DIR, else %LOCALAPPDATA%\lumvex\cache. A relative
// $LUMVEX_CACHE_DIR is taken from the working directory.
Result<std::filesystem::path> UserCacheDirectory();

// Creates `dir` and its missing parents; `dir` itself, when it is made,
// only its owner may enter (Windows' per-user folders are private already).
Result<void> MakePrivateDirectory(const std::filesystem::path& dir);

// Makes the empty file `to` share the content of `from` without copying it
// (a reflink), where the file system offers that; false when it does not,
// and `to` is left empty.
bool CloneContent(const FileDescriptor& from, const FileDescriptor& to);

// Gives the file at `existing` a second name, `link`, which must not exist,
// on the same file system; fails otherwise (EXDEV across file systems).
Result<void> HardLink(const std::filesystem::path& existing, const std::filesystem::path& link);

struct FileInfo {
  std::int64_t size = 0;
  std::int64_t modified = 0;  // seconds since 1970, UTC
};
// The size and time of last change of a file, a symbolic link not followed.
Result<FileInfo> InfoOf(const std::filesystem::path& path);

// Sets the file's time of last change to now: the cache's mark of use.
Result<void> MarkUsed(const std::filesystem::path& path);

}  // namespace lumvex
