#include "base/stable_storage.h"

#include <windows.h>

#include "base/windows/system_error.h"

namespace lumvex {

// Windows has no flush of a whole file system that a program without
// administrator rights may call, so every file is flushed on its own;
// renames are written through (files.cpp), so directories need nothing.
Result<void> StableStorage::Watch(const std::filesystem::path& /*path*/) { return {}; }

Result<void> StableStorage::Wait(const std::vector<std::filesystem::path>& files) const {
  for (const std::filesystem::path& path : files) {
    // Flushing needs a handle that may write.
    const FileDescriptor file(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen() || !::FlushFileBuffers(file.Get())) return Fail(windows::LastError("sync", path));
  }
  return {};
}

}  // namespace lumvex
