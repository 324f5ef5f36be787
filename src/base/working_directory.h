#pragma once

#include <filesystem>

#include "base/error.h"
#include "base/file_descriptor.h"

namespace lumvex {

// Makes a directory the working directory of the process until the scope
// ends, then returns to the one before; for a command that works on a
// project elsewhere than where it was started.
class WorkingDirectoryScope {
 public:
  static Result<WorkingDirectoryScope> Enter(const std::filesystem::path& dir);

  WorkingDirectoryScope(WorkingDirectoryScope&&) noexcept = default;
  WorkingDirectoryScope& operator=(WorkingDirectoryScope&&) = delete;
  WorkingDirectoryScope(const WorkingDirectoryScope&) = delete;
  WorkingDirectoryScope& operator=(const WorkingDirectoryScope&) = delete;
  ~WorkingDirectoryScope();

 private:
  explicit WorkingDirectoryScope(FileDescriptor previous) : previous_(std::move(previous)) {}

  FileDescriptor previous_;  // the directory to return to
};

}  // namespace lumvex
