#include "base/run_lock.h"

#include <windows.h>
// Our own function of that name, not the system's macro for RemoveDirectoryW.
#undef RemoveDirectory

#include "base/files.h"
#include "base/windows/system_error.h"

namespace lumvex {

// Windows locks files, not directories: the lock is a byte of a file in the
// project's machine-local folder, which nothing else writes. The system
// releases it when the process ends, however it ends, and deletes the file
// once nobody has it open.
Result<std::optional<RunLock>> RunLock::TryTake(const std::filesystem::path& dir) {
  if (!PathExists(dir).value_or(false)) return Fail(windows::ErrorOf(ERROR_PATH_NOT_FOUND, "open", dir));
  const std::filesystem::path folder = dir / ".lumvex";
  LUMVEX_TRY_ASSIGN(const std::vector<std::filesystem::path> made, MakeDirectories(folder));
  const std::filesystem::path path = folder / "run.lock";
  FileDescriptor file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!file.IsOpen()) {
    // The holder's file is being deleted as it lets go: still held.
    if (::GetLastError() == ERROR_ACCESS_DENIED) return std::optional<RunLock>();
    return Fail(windows::LastError("open", path));
  }
  OVERLAPPED start{};
  if (!::LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return std::optional<RunLock>();
    return Fail(windows::ErrorOf(error, "lock", dir));
  }
  return std::optional<RunLock>(RunLock(std::move(file), made.empty() ? std::filesystem::path() : folder));
}

RunLock::~RunLock() {
  held_ = FileDescriptor();
  if (!madeFolder_.empty()) (void)RemoveDirectory(madeFolder_);
}

}  // namespace lumvex
