#pragma once

#include <utility>

#include "base/error.h"

namespace lumvex {

// An open file of the operating system, closed when the object goes away.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  // Closes now and reports the error the close gives (for a written file,
  // the last chance to hear of a failed write).
  Result<void> Close(std::string_view what);

 private:
  int fd_ = -1;
};

}  // namespace lumvex
