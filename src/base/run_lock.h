#pragma once

#include <filesystem>
#include <optional>

#include "base/error.h"
#include "base/file_descriptor.h"

namespace lumvex {

// An exclusive advisory lock on a directory, held by one process at a time
// and released by the system when that process ends, however it ends. It
// locks the directory itself, so it creates nothing and is never disturbed
// by files being replaced inside.
class RunLock {
 public:
  // Takes the lock without waiting: empty when another process holds it.
  static Result<std::optional<RunLock>> TryTake(const std::filesystem::path& dir);

 private:
  explicit RunLock(FileDescriptor dir) : dir_(std::move(dir)) {}

  FileDescriptor dir_;
};

}  // namespace lumvex
