/*
 * Locks a directory with flock on a descriptor opened for it. The RunLock returned owns that
 * descriptor, so the lock lasts as long as the descriptor stays open.
 */
#include "base/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "base/posix/system_error.h"

namespace lumvex {

Result<std::optional<RunLock>> RunLock::TryTake(const std::filesystem::path& dir) {
  FileDescriptor file(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!file.IsOpen()) {
    return Fail(posix::LastError("open", dir));
  }
  while (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
    // Another holder is an expected outcome, so it gives an empty optional and not an error.
    if (errno == EWOULDBLOCK) return std::optional<RunLock>();
    if (errno != EINTR) {
      return Fail(posix::LastError("lock", dir));
    }
  }
  return std::optional<RunLock>(RunLock(std::move(file)));
}

RunLock::~RunLock() = default;

}  // namespace lumvex
