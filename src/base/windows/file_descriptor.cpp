#include "base/file_descriptor.h"

#include <windows.h>

#include <string>

#include "base/windows/system_error.h"

namespace lumvex {

FileDescriptor::FileDescriptor(NativeFile file) : file_(file == INVALID_HANDLE_VALUE ? kNoFile : file) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) ::CloseHandle(file_);
    file_ = std::exchange(other.file_, kNoFile);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (IsOpen()) ::CloseHandle(file_);
}

Result<void> FileDescriptor::Close(std::string_view what) {
  if (!IsOpen()) return {};
  if (!::CloseHandle(std::exchange(file_, kNoFile))) return Fail(windows::LastError("close", std::string(what)));
  return {};
}

}  // namespace lumvex
