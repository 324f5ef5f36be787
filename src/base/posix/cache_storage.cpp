/*
 * Chooses the folder of the download cache and supplies the file operations a cache needs: private
 * folders, cheap copies by cloning or hard links, and time stamps that record use. MarkUsed sets
 * the modification time that InfoOf reports, and both act on a symbolic link itself rather than on
 * its target.
 */
#include "base/cache_storage.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "base/files.h"
#include "base/posix/system_error.h"

namespace lumvex {
namespace {

// Access for the owner alone; the umask can take bits away from this but never add any.
constexpr mode_t kPrivateDirectoryMode = 0700;

// A variable that is set and not empty.
const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// A relative folder is taken from the working directory of now.
Result<std::filesystem::path> absolute(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::path made = std::filesystem::absolute(dir, error);
  if (error) return Fail(Error::System("find " + dir.string(), error));
  return made;
}

}  // namespace

Result<std::filesystem::path> UserCacheDirectory() {
  // The program's own variable comes first and names the folder itself; the two fallbacks below
  // append a lumvex folder to a shared location.
  if (const char* dir = variable("LUMVEX_CACHE_DIR")) return absolute(dir);
  // XDG ignores a relative XDG_CACHE_HOME: it is taken as unset.
  if (const char* xdg = variable("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/') {
    return std::filesystem::path(xdg) / "lumvex";
  }
  if (const char* home = variable("HOME")) return std::filesystem::path(home) / ".cache" / "lumvex";
  return Fail("cannot tell where the download cache goes: HOME is not set (set LUMVEX_CACHE_DIR)");
}

Result<void> MakePrivateDirectory(const std::filesystem::path& dir) {
  // Missing parents get the ordinary mode of MakeDirectories; the private mode applies to the last
  // directory alone.
  if (dir.has_parent_path()) LUMVEX_TRY(MakeDirectories(dir.parent_path()));
  // EEXIST is no failure, so the call can be repeated, and two processes may race to create the
  // folder.
  if (::mkdir(dir.c_str(), kPrivateDirectoryMode) != 0 && errno != EEXIST) {
    return Fail(posix::LastError("mkdir", dir));
  }
  return {};
}

bool CloneContent(const FileDescriptor& from, const FileDescriptor& to) {
  // The ioctl is made on the destination and takes the source as its argument. It shares the data
  // blocks instead of copying them, which fails across file systems or where cloning is not
  // supported; false then leaves the choice of another way to the caller.
  return ::ioctl(to.Get(), FICLONE, from.Get()) == 0;
}

Result<void> HardLink(const std::filesystem::path& existing, const std::filesystem::path& link) {
  if (::link(existing.c_str(), link.c_str()) != 0) {
    return Fail(posix::LastError("link", existing, link));
  }
  return {};
}

Result<FileInfo> InfoOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    return Fail(posix::LastError("stat", path));
  }
  // The modification time is cut to whole seconds, so changes within one second look the same.
  return FileInfo{.size = static_cast<std::int64_t>(status.st_size),
                  .modified = static_cast<std::int64_t>(status.st_mtim.tv_sec)};
}

Result<void> MarkUsed(const std::filesystem::path& path) {
  // A null time array sets both the access and the modification time to now.
  if (::utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW) != 0) {
    return Fail(posix::LastError("touch", path));
  }
  return {};
}

}  // namespace lumvex
