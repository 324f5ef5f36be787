#include "base/working_directory.h"

#include <windows.h>

#include "base/windows/system_error.h"

namespace lumvex {

// Windows cannot return to a directory through an open handle, so the scope
// keeps the path of the one it left in the same object: a handle to it
// holds it in place meanwhile (it cannot be renamed while open).
Result<WorkingDirectoryScope> WorkingDirectoryScope::Enter(const std::filesystem::path& dir) {
  FileDescriptor previous(::CreateFileW(L".", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!previous.IsOpen()) return Fail(windows::LastError("open", "the working directory"));
  if (!::SetCurrentDirectoryW(dir.c_str())) return Fail(windows::LastError("change to", dir));
  return WorkingDirectoryScope(std::move(previous));
}

WorkingDirectoryScope::~WorkingDirectoryScope() {
  if (!previous_.IsOpen()) return;
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(previous_.Get(), path.data(), static_cast<DWORD>(path.size()), 0);
  if (length >= path.size()) {
    path.resize(length);
    length = ::GetFinalPathNameByHandleW(previous_.Get(), path.data(), static_cast<DWORD>(path.size()), 0);
  }
  if (length == 0 || length >= path.size()) return;
  path.resize(length);
  ::SetCurrentDirectoryW(path.c_str());
}

}  // namespace lumvex
