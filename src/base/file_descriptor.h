#pragma once

#include <utility>

#include "base/error.h"

namespace lumvex {

// What the operating system calls an open file: a descriptor on POSIX, a
// HANDLE on Windows.
#ifdef _WIN32
using NativeFile = void*;
inline constexpr NativeFile kNoFile = nullptr;
#else
using NativeFile = int;
inline constexpr NativeFile kNoFile = -1;
#endif

// An open file of the operating system, closed when the object goes away.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  // Takes ownership; the system's "no file" values (-1, INVALID_HANDLE_VALUE)
  // give a closed object.
  explicit FileDescriptor(NativeFile file);
  FileDescriptor(FileDescriptor&& other) noexcept : file_(std::exchange(other.file_, kNoFile)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  bool IsOpen() const { return file_ != kNoFile; }
  NativeFile Get() const { return file_; }
  // Closes now and reports the error the close gives (for a written file,
  // the last chance to hear of a failed write).
  Result<void> Close(std::string_view what);

 private:
  NativeFile file_ = kNoFile;
};

}  // namespace lumvex
