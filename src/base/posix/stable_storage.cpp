#include "base/stable_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/files.h"

namespace lumvex {
namespace {

// Whether syncfs(2) reports writeback errors: Linux 5.8 and later.
bool syncfsReportsErrors() {
  static const bool reports = [] {
    struct utsname name {};
    int major = 0;
    int minor = 0;
    if (::uname(&name) != 0 || std::sscanf(name.release, "%d.%d", &major, &minor) != 2) return false;
    return major > 5 || (major == 5 && minor >= 8);
  }();
  return reports;
}

Result<void> flushOne(const std::filesystem::path& path) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.IsOpen() || ::fsync(file.Get()) != 0) {
    const int err = errno;
    return Fail(Error::FromErrno("sync " + path.string(), err));
  }
  return {};
}

}  // namespace

Result<void> StableStorage::Watch(const std::filesystem::path& path) {
  std::filesystem::path existing = path.empty() ? std::filesystem::path(".") : path;
  struct stat status {};
  while (::stat(existing.c_str(), &status) != 0) {
    if (errno != ENOENT || existing == ".") {
      const int err = errno;
      return Fail(Error::FromErrno("stat " + existing.string(), err));
    }
    existing = DirectoryOf(existing);
  }
  for (const auto& [device, descriptor] : fileSystems_) {
    if (device == status.st_dev) return {};
  }
  FileDescriptor file(::open(existing.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.IsOpen()) {
    const int err = errno;
    return Fail(Error::FromErrno("open " + existing.string(), err));
  }
  fileSystems_.emplace_back(status.st_dev, std::move(file));
  return {};
}

Result<void> StableStorage::Wait(const std::vector<std::filesystem::path>& files) const {
  if (syncfsReportsErrors()) {
    for (const auto& [device, descriptor] : fileSystems_) {
      if (::syncfs(descriptor.Get()) != 0) {
        const int err = errno;
        return Fail(Error::FromErrno("sync file system", err));
      }
    }
    return {};
  }
  for (const std::filesystem::path& file : files) {
    LUMVEX_TRY(flushOne(file));
    LUMVEX_TRY(flushOne(DirectoryOf(file)));
  }
  return {};
}

}  // namespace lumvex
