/*
 * Carries out the program's file and directory work through Win32 calls and hands back a Result,
 * with system errors translated to errno values by ErrorOf and LastError. An open function yields
 * a FileDescriptor, which the read, write, seek, size and flush functions then borrow; the path
 * passed beside it serves to name the file in errors. The last system error is a single value per
 * thread that later calls can replace, so it is read or saved straight after the call that failed.
 */
#include "base/files.h"

#include <windows.h>
// Our own function of that name, not the system's macro for RemoveDirectoryW.
#undef RemoveDirectory

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

#include <fmt/format.h>

#include "base/windows/system_error.h"

namespace lumvex {
namespace {

using windows::LastError;

// Other programs may read, write, rename and delete a file lumvex has open,
// as they may on POSIX; the game is what holds files open the other way.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The largest piece one ReadFile or WriteFile call takes.
constexpr std::size_t kMaxTransfer = 1U << 30;

Error notRegularFile(const std::filesystem::path& path) {
  return Error(fmt::format("{} is not a regular file", path.string()));
}

// Never creates a file. A failed open comes back as a descriptor that is not open, and the caller
// must ask for the error before making another system call.
FileDescriptor openExisting(const std::filesystem::path& path, DWORD access, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return FileDescriptor(::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
}

// Going through ErrnoOf makes a missing parent folder or drive count as missing too, not just a
// missing last name.
bool isMissing(DWORD error) { return windows::ErrnoOf(error) == ENOENT; }

}  // namespace

// Judges the name itself and does not follow a link. A missing path is an answer here, not a
// failure.
Result<EntryKind> Inspect(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (isMissing(error)) return EntryKind::Missing;
    return Fail(windows::ErrorOf(error, "stat", path));
  }
  // Tested before the directory bit because a link to a directory carries both: attributes 0x410
  // (0x400 reparse point, 0x10 directory) must give SymbolicLink.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::SymbolicLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Directory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Other;
  return EntryKind::RegularFile;
}

// Unlike Inspect, this answers for the target, so a link whose target is gone gives false. Errors
// other than a missing path, such as denied access, are failures and not false.
Result<bool> PathExists(const std::filesystem::path& path) {
  // Opening follows links; the backup flag lets it open a directory too.
  const FileDescriptor file = openExisting(path, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
  if (file.IsOpen()) return true;
  const DWORD error = ::GetLastError();
  if (isMissing(error)) return false;
  return Fail(windows::ErrorOf(error, "stat", path));
}

// Makes no check of the kind of file. A directory fails to open, since the backup flag is not
// given.
Result<FileDescriptor> OpenForReading(const std::filesystem::path& path) {
  FileDescriptor file = openExisting(path, GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN);
  if (!file.IsOpen()) return Fail(LastError("open", path));
  return file;
}

// Checks twice: by name, so that a directory or device is turned away before it is opened, and
// then on the handle, because a link may lead anywhere and the name may have changed hands in
// between.
Result<FileDescriptor> OpenRegularFile(const std::filesystem::path& path) {
  LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(path));
  // Inspect gives a missing path as a value, so the matching error is made here.
  if (kind == EntryKind::Missing) return Fail(windows::ErrorOf(ERROR_FILE_NOT_FOUND, "stat", path));
  if (kind != EntryKind::RegularFile && kind != EntryKind::SymbolicLink) return Fail(notRegularFile(path));
  FileDescriptor file = openExisting(path, GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN);
  if (!file.IsOpen()) return Fail(LastError("open", path));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file.Get(), &information)) return Fail(LastError("stat", path));
  // The disk test rules out pipes and consoles; the attributes are those of the opened target, so
  // a link to a directory is caught here.
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK || (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Fail(notRegularFile(path));
  }
  return file;
}

// Makes one read, which may return less than the buffer holds; 0 means the end of the input, or an
// empty buffer.
Result<std::size_t> ReadSome(const FileDescriptor& file, std::span<char> buffer, const std::filesystem::path& path) {
  DWORD n = 0;
  // The limit is applied before the cast: a buffer of exactly 4 GiB would otherwise become 0 as a
  // DWORD, and the empty read would look like the end.
  const auto wanted = static_cast<DWORD>(std::min(buffer.size(), kMaxTransfer));
  if (!::ReadFile(file.Get(), buffer.data(), wanted, &n, nullptr)) {
    // A pipe whose writer has gone is the end of the input, as on POSIX.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return Fail(LastError("read", path));
  }
  return static_cast<std::size_t>(n);
}

Result<std::size_t> ReadSomeAt(const FileDescriptor& file, std::int64_t offset, std::span<char> buffer,
                               const std::filesystem::path& path) {
  // A read at an offset moves the position of the handle it is made on, and
  // another thread writes at that position: the read gets a handle of its own.
  const FileDescriptor reader(::ReOpenFile(file.Get(), GENERIC_READ, kShareAll, 0));
  if (!reader.IsOpen()) return Fail(LastError("open", path));
  OVERLAPPED at{};
  // The offset is split into two 32-bit halves: 4294967301 (0x100000005) gives Offset 5 and
  // OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  const auto wanted = static_cast<DWORD>(std::min(buffer.size(), kMaxTransfer));
  if (!::ReadFile(reader.Get(), buffer.data(), wanted, &n, &at)) {
    // With an explicit offset, a read at or past the end fails with this error instead of
    // succeeding with 0 bytes.
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    return Fail(LastError("read", path));
  }
  return static_cast<std::size_t>(n);
}

// Counts from the start of the file; the next ReadSome or WriteAll on this handle goes on from
// there.
Result<void> SeekTo(const FileDescriptor& file, std::int64_t offset, const std::filesystem::path& path) {
  LARGE_INTEGER position{};
  position.QuadPart = offset;
  if (!::SetFilePointerEx(file.Get(), position, nullptr, FILE_BEGIN)) return Fail(LastError("seek", path));
  return {};
}

Result<std::int64_t> SizeOf(const FileDescriptor& file, const std::filesystem::path& path) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size)) return Fail(LastError("stat", path));
  return static_cast<std::int64_t>(size.QuadPart);
}

// Loops until nothing is left: 2.5 GiB goes out as 1, 1 and 0.5 GiB when each call takes its whole
// piece. After a failure the pieces already written stay in the file.
Result<void> WriteAll(const FileDescriptor& file, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    DWORD n = 0;
    const auto piece = static_cast<DWORD>(std::min(bytes.size(), kMaxTransfer));
    if (!::WriteFile(file.Get(), bytes.data(), piece, &n, nullptr)) return Fail(LastError("write", path));
    bytes.remove_prefix(n);
  }
  return {};
}

// CREATE_NEW tests for the name and creates the file in one step, so of two callers only one
// succeeds; the other gets EEXIST.
Result<FileDescriptor> CreateNewFile(const std::filesystem::path& path, unsigned /*mode*/) {
  FileDescriptor file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return Fail(LastError("create", path));
  return file;
}

// Windows writes back on its own schedule; a flush waits for the whole file.
void StartWriteback(const FileDescriptor& /*file*/, std::int64_t /*offset*/, std::int64_t /*length*/) {}

Result<void> SetMode(const FileDescriptor& /*file*/, unsigned /*mode*/, const std::filesystem::path& /*path*/) {
  return {};
}

// Whatever exists gets the same fixed answer, as SetMode stores nothing that could be read back.
Result<unsigned> PermissionsOf(const std::filesystem::path& path) {
  LUMVEX_TRY_ASSIGN(const bool exists, PathExists(path));
  if (!exists) return Fail(windows::ErrorOf(ERROR_FILE_NOT_FOUND, "stat", path));
  return 0644U;
}

// The handle must have been opened for writing; one from OpenForReading does not do.
Result<void> FlushFile(const FileDescriptor& file, const std::filesystem::path& path) {
  if (!::FlushFileBuffers(file.Get())) return Fail(LastError("sync", path));
  return {};
}

// Replaces a file already named `to`. Copying is not allowed, so a move of a file to another
// volume fails with EXDEV.
Result<void> Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Write-through: the call returns once the rename is on disk.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Fail(LastError(fmt::format("rename {} to", std::filesystem::path(from).make_preferred().string()), to));
  }
  return {};
}

Result<void> RenameAsNew(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without the replace flag a rename fails when the name is taken.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return Fail(LastError("create", to));
  return {};
}

Result<void> RemoveFile(const std::filesystem::path& path) {
  if (::DeleteFileW(path.c_str())) return {};
  // A link to a directory is removed as a directory is.
  const DWORD error = ::GetLastError();
  // This call may replace the last error, which is why the one from DeleteFileW was saved first
  // and is what gets reported below.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && ::RemoveDirectoryW(path.c_str())) {
    return {};
  }
  return Fail(windows::ErrorOf(error, "remove", path));
}

Result<void> RemoveDirectory(const std::filesystem::path& path) {
  if (!::RemoveDirectoryW(path.c_str())) return Fail(LastError("remove", path));
  return {};
}

// Returns just the directories this call made, parents first: with `a` present, `a/b/c` gives
// `a/b` and `a/b/c`. An empty list means that nothing had to be made.
Result<std::vector<std::filesystem::path>> MakeDirectories(const std::filesystem::path& dir) {
  const DWORD attributes = ::GetFileAttributesW(dir.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::vector<std::filesystem::path>{};
    return Fail(Error::FromErrno("mkdir " + dir.string(), ENOTDIR));
  }
  std::vector<std::filesystem::path> created;
  const std::filesystem::path parent = dir.parent_path();
  // Ends the recursion: a plain relative name has an empty parent, a root is its own parent, and a
  // root is never created.
  if (!parent.empty() && parent != dir && parent != dir.root_path()) {
    LUMVEX_TRY_ASSIGN(created, MakeDirectories(parent));
  }
  if (::CreateDirectoryW(dir.c_str(), nullptr)) {
    created.push_back(dir);
  } else if (::GetLastError() != ERROR_ALREADY_EXISTS) {  // made meanwhile by someone else is as good
    return Fail(LastError("mkdir", dir));
  }
  return created;
}

Result<std::vector<std::string>> ListDirectory(const std::filesystem::path& dir) {
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileExW((dir / L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return Fail(LastError("open", dir));
  std::vector<std::string> names;
  DWORD error = ERROR_SUCCESS;
  // The search has already filled the first entry, so each round stores an entry and then fetches
  // the next.
  while (error == ERROR_SUCCESS) {
    const std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(windows::Narrow(name));
    if (!::FindNextFileW(search, &entry)) error = ::GetLastError();
  }
  ::FindClose(search);
  // Running out of entries is the normal end; after any other error the partial list is dropped.
  if (error != ERROR_NO_MORE_FILES) return Fail(windows::ErrorOf(error, "read", dir));
  // The system's order depends on the file system; sorting the UTF-8 names by byte makes it the
  // same everywhere.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives the target as the link stores it, so a relative one is not resolved.
Result<std::filesystem::path> ReadLink(const std::filesystem::path& link) {
  std::error_code error;
  std::filesystem::path target = std::filesystem::read_symlink(link, error);
  if (error) return Fail(Error::System("read link " + link.string(), error));
  return target;
}

}  // namespace lumvex
