/*
 * Implements the file operations as thin layers over POSIX calls, turning errno into an Error that
 * names the operation and the path. Opened files travel as FileDescriptor objects, so an early
 * return closes them. Reads and writes interrupted by a signal are repeated rather than reported.
 */
#include "base/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include <fmt/format.h>
#include "base/posix/system_error.h"

namespace lumvex {
namespace {

constexpr mode_t kDirectoryMode = 0755;

Error notRegularFile(const std::filesystem::path& path) {
  return Error(fmt::format("{} is not a regular file", path.string()));
}

// Lets unique_ptr close the directory stream on each way out of ListDirectory.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

Result<EntryKind> Inspect(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    // ENOENT alone means missing. Other failures, such as ENOTDIR when a parent is a regular file,
    // are reported as errors.
    if (errno == ENOENT) return EntryKind::Missing;
    return Fail(posix::LastError("stat", path));
  }
  if (S_ISREG(status.st_mode)) return EntryKind::RegularFile;
  if (S_ISDIR(status.st_mode)) return EntryKind::Directory;
  if (S_ISLNK(status.st_mode)) return EntryKind::SymbolicLink;
  return EntryKind::Other;
}

Result<bool> PathExists(const std::filesystem::path& path) {
  struct stat status {};
  // Unlike the lstat in Inspect, stat follows links, so a dangling link gives false here but
  // SymbolicLink there.
  if (::stat(path.c_str(), &status) == 0) return true;
  if (errno == ENOENT) return false;
  return Fail(posix::LastError("stat", path));
}

Result<FileDescriptor> OpenForReading(const std::filesystem::path& path) {
  // O_CLOEXEC keeps the descriptor from being inherited by programs the process starts.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen()) return Fail(posix::LastError("open", path));
  return file;
}

Result<FileDescriptor> OpenRegularFile(const std::filesystem::path& path) {
  struct stat status {};
  // This check comes before the open because opening can itself block or act on a device. It
  // follows links, so a link to a regular file is accepted.
  if (::stat(path.c_str(), &status) != 0) return Fail(posix::LastError("stat", path));
  if (!S_ISREG(status.st_mode)) return Fail(notRegularFile(path));
  // Should a FIFO have taken the path since the check, O_NONBLOCK makes the open return instead of
  // waiting for a writer; O_NOCTTY keeps a terminal from becoming the controlling one.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file.IsOpen()) return Fail(posix::LastError("open", path));
  // Looks at the file that was really opened, which a later change of the path cannot affect.
  if (::fstat(file.Get(), &status) != 0) return Fail(posix::LastError("stat", path));
  if (!S_ISREG(status.st_mode)) return Fail(notRegularFile(path));
  ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  return file;
}

Result<std::size_t> ReadSome(const FileDescriptor& file, std::span<char> buffer, const std::filesystem::path& path) {
  for (;;) {
    const ssize_t n = ::read(file.Get(), buffer.data(), buffer.size());
    // A short read is passed on as it is; callers have to loop until they get 0.
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return Fail(posix::LastError("read", path));
  }
}

Result<std::size_t> ReadSomeAt(const FileDescriptor& file, std::int64_t offset, std::span<char> buffer,
                               const std::filesystem::path& path) {
  for (;;) {
    // pread takes its own offset and leaves the shared read position alone, so it does not disturb
    // ReadSome on the same descriptor.
    const ssize_t n = ::pread(file.Get(), buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return Fail(posix::LastError("read", path));
  }
}

Result<void> SeekTo(const FileDescriptor& file, std::int64_t offset, const std::filesystem::path& path) {
  if (::lseek(file.Get(), static_cast<off_t>(offset), SEEK_SET) < 0) return Fail(posix::LastError("seek", path));
  return {};
}

Result<std::int64_t> SizeOf(const FileDescriptor& file, const std::filesystem::path& path) {
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) return Fail(posix::LastError("stat", path));
  return static_cast<std::int64_t>(status.st_size);
}

Result<void> WriteAll(const FileDescriptor& file, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(file.Get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(posix::LastError("write", path));
    }
    // A write may take only part of the bytes: if 4 of 10 are accepted, the next round offers the
    // remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Result<void> Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    return Fail(posix::LastError("rename", from, to));
  }
  return {};
}

Result<void> RemoveFile(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) return Fail(posix::LastError("remove", path));
  return {};
}

Result<void> RemoveDirectory(const std::filesystem::path& path) {
  if (::rmdir(path.c_str()) != 0) return Fail(posix::LastError("remove", path));
  return {};
}

Result<std::vector<std::filesystem::path>> MakeDirectories(const std::filesystem::path& dir) {
  struct stat status {};
  // An existing directory ends the recursion with an empty list; stat follows links, so a link to
  // a directory will do.
  if (::stat(dir.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return std::vector<std::filesystem::path>{};
    return Fail(Error::FromErrno("mkdir " + dir.string(), ENOTDIR));
  }
  std::vector<std::filesystem::path> created;
  const std::filesystem::path parent = dir.parent_path();
  // The parent is empty for a bare relative name and equal to dir at the root; recursing in either
  // case would lead nowhere.
  if (!parent.empty() && parent != dir) {
    // The parents' list comes first and dir is appended after it: with a present, a/b/c yields
    // a/b, then a/b/c.
    LUMVEX_TRY_ASSIGN(created, MakeDirectories(parent));
  }
  // A directory is listed only if this call made it, so one that somebody else created in the
  // meantime is left out.
  if (::mkdir(dir.c_str(), kDirectoryMode) == 0) {
    created.push_back(dir);
  } else if (errno != EEXIST) {  // made meanwhile by someone else is as good
    return Fail(posix::LastError("mkdir", dir));
  }
  return created;
}

Result<std::vector<std::string>> ListDirectory(const std::filesystem::path& dir) {
  const std::unique_ptr<DIR, DirCloser> stream(::opendir(dir.c_str()));
  if (!stream) return Fail(posix::LastError("open", dir));
  std::vector<std::string> names;
  // readdir returns null both at the end and on failure, and only errno tells them apart, so it
  // has to be cleared beforehand.
  errno = 0;
  while (const dirent* entry = ::readdir(stream.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  if (errno != 0) return Fail(posix::LastError("read", dir));
  // std::string compares bytes whatever the locale, so "B" sorts before "a"; readdir itself
  // promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

Result<FileDescriptor> CreateNewFile(const std::filesystem::path& path, unsigned mode) {
  // With O_EXCL the check and the creation are one step, and a symbolic link at the path, even a
  // dangling one, counts as taken.
  FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode)));
  if (!file.IsOpen()) return Fail(posix::LastError("create", path));
  return file;
}

Result<void> SetMode(const FileDescriptor& file, unsigned mode, const std::filesystem::path& path) {
  // fchmod ignores the umask, unlike the mode given to open in CreateNewFile.
  if (::fchmod(file.Get(), static_cast<mode_t>(mode)) != 0) return Fail(posix::LastError("chmod", path));
  return {};
}

Result<unsigned> PermissionsOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return Fail(posix::LastError("stat", path));
  // The mask drops the file type and keeps the permission, set-ID and sticky bits: 0100644 becomes
  // 0644.
  return static_cast<unsigned>(status.st_mode & 07777);
}

Result<void> FlushFile(const FileDescriptor& file, const std::filesystem::path& path) {
  if (::fsync(file.Get()) != 0) return Fail(posix::LastError("sync", path));
  return {};
}

Result<void> RenameAsNew(const std::filesystem::path& from, const std::filesystem::path& to) {
  // A hard link fails when the name is taken, where a rename would replace.
  if (::link(from.c_str(), to.c_str()) != 0) return Fail(posix::LastError("create", to));
  ::unlink(from.c_str());
  return {};
}

Result<std::filesystem::path> ReadLink(const std::filesystem::path& link) {
  std::array<char, 4096> target{};
  const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
  if (n < 0) return Fail(posix::LastError("read link", link));
  // readlink cuts a long target without saying so, so a full buffer is treated as too long; the
  // longest target accepted is 4095 bytes.
  if (static_cast<std::size_t>(n) == target.size()) {
    return Fail(Error::FromErrno("read link " + link.string(), ENAMETOOLONG));
  }
  // readlink writes no terminating null, so the length has to come from its result.
  return std::filesystem::path(std::string(target.data(), static_cast<std::size_t>(n)));
}

}  // namespace lumvex
