#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/file_descriptor.h"

namespace lumvex {

// Brings many files to stable storage with one wait per file system instead
// of one per file: syncfs(2) on each file system the files lie on. Since
// Linux 5.8 syncfs reports any writeback error on the file system since the
// descriptor it is given was opened, so a file system is watched before the
// first byte is written to it. On older kernels, whose syncfs reports
// nothing, every file is flushed on its own. A wait first drops the
// writeback hints not yet made (StartWriteback), since it writes all of it,
// and lets the one being made end.
class StableStorage {
 public:
  // Watches the file system of `path` (or of its nearest existing parent).
  // Call before anything is written there.
  Result<void> Watch(const std::filesystem::path& path);
  // Waits until everything written to the watched file systems, the
  // content and the directory entries of `files` among it, is on stable
  // storage.
  Result<void> Wait(const std::vector<std::filesystem::path>& files) const;

 private:
  std::vector<std::pair<std::uint64_t, FileDescriptor>> fileSystems_;  // by device
};

}  // namespace lumvex
