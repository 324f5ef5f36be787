/*
 * Mounts a tmpfs in the constructor and detaches it in the destructor, but only if mounting
 * worked. A failed mount is recorded, not thrown, so a test has to check Mounted() before it
 * changes or fills the file system.
 */
#include "support/tmpfs_mount.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace lumvex::testing {

TmpfsMount::TmpfsMount(const std::filesystem::path& at, std::size_t sizeBytes) : at_(at) {
  const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0755";
  mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

TmpfsMount::~TmpfsMount() {
  // Detached, so a file still open somewhere cannot keep the mount busy.
  if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
}

bool TmpfsMount::RemountReadOnly() {
  return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void TmpfsMount::FillLeaving(std::size_t freeBytes) {
  struct statvfs fs {};
  if (::statvfs(at_.c_str(), &fs) != 0) throw std::runtime_error("statvfs " + at_.string());
  // f_bavail counts blocks of f_frsize bytes: 256 blocks of 4096 make 1048576 bytes.
  const std::size_t available = fs.f_bavail * fs.f_frsize;
  if (available < freeBytes) throw std::runtime_error("tmpfs too small to leave the free space asked for");
  // O_EXCL makes a second fill of the same mount throw while the filler file exists.
  const int fd = ::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("create filler in " + at_.string());
  const std::string block(4096, 'f');
  for (std::size_t left = available - freeBytes; left > 0;) {
    // The last write is cut to what is left: 5000 bytes go out as 4096 and then 904.
    const ssize_t n = ::write(fd, block.data(), std::min(left, block.size()));
    if (n <= 0) break;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace lumvex::testing
