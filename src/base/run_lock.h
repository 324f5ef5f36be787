#pragma once

#include <filesystem>
#include <optional>
#include <utility>

#include "base/error.h"
#include "base/file_descriptor.h"

namespace lumvex {

// An exclusive advisory lock on a directory, held by one process at a time
// and released by the system when that process ends, however it ends. On
// POSIX it locks the directory itself, so it creates nothing and is never
// disturbed by files being replaced inside; Windows locks only files, so
// there it is a file of the machine-local ".lumvex" folder, gone again
// with the lock (and the folder too when the lock made it and it is empty).
class RunLock {
 public:
  // Takes the lock without waiting: empty when another process holds it.
  static Result<std::optional<RunLock>> TryTake(const std::filesystem::path& dir);

  RunLock(RunLock&& other) noexcept
      : held_(std::move(other.held_)), madeFolder_(std::exchange(other.madeFolder_, {})) {}
  RunLock& operator=(RunLock&& other) noexcept {
    if (this != &other) {
      const RunLock released(std::move(*this));  // lets go of the lock held so far
      held_ = std::move(other.held_);
      madeFolder_ = std::exchange(other.madeFolder_, {});
    }
    return *this;
  }
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  ~RunLock();

 private:
  explicit RunLock(FileDescriptor held, std::filesystem::path madeFolder = {})
      : held_(std::move(held)), madeFolder_(std::move(madeFolder)) {}

  FileDescriptor held_;
  std::filesystem::path madeFolder_;  // made to hold the lock's file
};

}  // namespace lumvex
