#include "base/run_lock.h"

#include <windows.h>

#include "base/files.h"
#include "base/windows/system_error.h"

namespace lumvex {

// Windows locks files, not directories: the lock is a byte of a file in the
// project's machine-local folder, which nothing else writes. The system
// releases it when the process ends, however it ends.
Result<std::optional<RunLock>> RunLock::TryTake(const std::filesystem::path& dir) {
  const std::filesystem::path folder = dir / ".lumvex";
  LUMVEX_TRY(MakeDirectories(folder));
  const std::filesystem::path path = folder / "run.lock";
  FileDescriptor file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return Fail(windows::LastError("open", path));
  OVERLAPPED start{};
  if (!::LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return std::optional<RunLock>();
    return Fail(windows::ErrorOf(error, "lock", dir));
  }
  return std::optional<RunLock>(RunLock(std::move(file)));
}

}  // namespace lumvex
