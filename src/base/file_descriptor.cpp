/*
 * Closes the descriptor it holds on move assignment, destruction or Close, with -1 marking none;
 * only Close reports failure.
 */
#include "base/file_descriptor.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace lumvex {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void> FileDescriptor::Close(std::string_view what) {
  if (fd_ < 0) return {};
  // Cleared before the result is known, so the destructor never repeats a failed close.
  if (::close(std::exchange(fd_, -1)) != 0) {
    const int err = errno;
    return Fail(Error::FromErrno("close " + std::string(what), err));
  }
  return {};
}

}  // namespace lumvex
