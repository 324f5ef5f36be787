/*
 * Owns a POSIX descriptor: assignment and destruction close it silently, Close reports the error.
 */
#include "base/file_descriptor.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/posix/system_error.h"

namespace lumvex {

FileDescriptor::FileDescriptor(NativeFile file) : file_(file < 0 ? kNoFile : file) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) ::close(file_);
    file_ = std::exchange(other.file_, kNoFile);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (IsOpen()) ::close(file_);
}

Result<void> FileDescriptor::Close(std::string_view what) {
  if (!IsOpen()) return {};
  // The member is cleared before the result is known, so the destructor cannot close the number
  // again after a failure, when it may already belong to another file.
  if (::close(std::exchange(file_, kNoFile)) != 0) {
    return Fail(posix::LastError("close", what));
  }
  return {};
}

}  // namespace lumvex
