#include "base/working_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/posix/system_error.h"

namespace lumvex {

Result<WorkingDirectoryScope> WorkingDirectoryScope::Enter(const std::filesystem::path& dir) {
  // Held open, the directory left can be returned to even if it was
  // renamed meanwhile.
  FileDescriptor previous(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!previous.IsOpen()) return Fail(posix::LastError("open the working directory"));
  if (::chdir(dir.c_str()) != 0) return Fail(posix::LastError("change to", dir));
  return WorkingDirectoryScope(std::move(previous));
}

WorkingDirectoryScope::~WorkingDirectoryScope() {
  if (previous_.IsOpen()) (void)::fchdir(previous_.Get());
}

}  // namespace lumvex
