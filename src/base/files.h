#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/file_descriptor.h"

namespace lumvex {

// The one place where lumvex meets the file system, apart from flushes of
// many files (stable_storage.h) and the run lock (run_lock.h); temporary
// files (temp_file.h) are built on it. Each platform has its own
// implementation (posix/files.cpp, windows/files.cpp) with the same
// behaviour. Every error names the operation and the path; IsNotExist()
// tells a missing file.

// What lies at a path, looked at without following a symbolic link there:
// a dangling link is an entry like any other.
enum class EntryKind { Missing, RegularFile, Directory, SymbolicLink, Other };
Result<EntryKind> Inspect(const std::filesystem::path& path);

// Whether anything is at `path`, a symbolic link there followed.
Result<bool> PathExists(const std::filesystem::path& path);

// Opens a file for reading, whatever it is.
Result<FileDescriptor> OpenForReading(const std::filesystem::path& path);
// The whole content of a file.
Result<std::string> ReadWholeFile(const std::filesystem::path& path);

// Opens a regular file for reading. Anything else (a FIFO that would block,
// a device that opening may act on, a directory) fails with "%s is not a
// regular file"; the path is checked before opening and the opened file
// again, since the path may change in between.
Result<FileDescriptor> OpenRegularFile(const std::filesystem::path& path);
// Reads up to `buffer.size()` bytes; 0 at the end of the file.
Result<std::size_t> ReadSome(const FileDescriptor& file, std::span<char> buffer, const std::filesystem::path& path);
// Reads up to `buffer.size()` bytes from `offset` on, without moving the
// read position, so another thread may write the file meanwhile; 0 at the
// end of the file.
Result<std::size_t> ReadSomeAt(const FileDescriptor& file, std::int64_t offset, std::span<char> buffer,
                               const std::filesystem::path& path);
// Moves the read position to `offset` from the start of the file.
Result<void> SeekTo(const FileDescriptor& file, std::int64_t offset, const std::filesystem::path& path);
// The size of an open file in bytes.
Result<std::int64_t> SizeOf(const FileDescriptor& file, const std::filesystem::path& path);
// Writes all of `bytes`.
Result<void> WriteAll(const FileDescriptor& file, std::string_view bytes, const std::filesystem::path& path);

// Creates a regular file at `path`, open for reading and writing, with
// `mode` less the umask where files have modes; fails with EEXIST ("create
// <path>: File exists") when anything is there, and leaves it alone.
Result<FileDescriptor> CreateNewFile(const std::filesystem::path& path, unsigned mode);
// Asks the system to start writing a range of the file to disk in the
// background, so that a later flush waits only for the rest, and returns at
// once: starting writeback waits for a busy or throttled device, so a
// thread of its own makes the request (stable_storage.h), and a download's
// receiver never waits. Only a hint: errors show up when the file is flushed.
void StartWriteback(const FileDescriptor& file, std::int64_t offset, std::int64_t length);
// Sets the permission bits exactly, whatever the umask (Windows files have
// none: nothing to do there).
Result<void> SetMode(const FileDescriptor& file, unsigned mode, const std::filesystem::path& path);
// The permission bits of the file at `path`, a symbolic link there
// followed (Windows files have none: 0644, which SetMode ignores there).
Result<unsigned> PermissionsOf(const std::filesystem::path& path);
// Brings an open file's content to stable storage.
Result<void> FlushFile(const FileDescriptor& file, const std::filesystem::path& path);

// Renames `from` to `to`, replacing a file at `to`; the rename is on stable
// storage when it returns where the system can promise that per call
// (Windows); elsewhere StableStorage makes it durable.
Result<void> Rename(const std::filesystem::path& from, const std::filesystem::path& to);
// Renames `from` to `to`, which must not exist: fails with EEXIST ("create
// <to>: File exists") when something is there, and leaves it alone.
Result<void> RenameAsNew(const std::filesystem::path& from, const std::filesystem::path& to);
// Removes a file (or a symbolic link, not what it points to).
Result<void> RemoveFile(const std::filesystem::path& path);
// Removes an empty directory.
Result<void> RemoveDirectory(const std::filesystem::path& path);
// Creates `dir` and its missing parents with mode 0755; returns the
// directories it created, parents first.
Result<std::vector<std::filesystem::path>> MakeDirectories(const std::filesystem::path& dir);
// The names in a directory, without "." and "..", sorted byte for byte.
Result<std::vector<std::string>> ListDirectory(const std::filesystem::path& dir);

// The absolute path of the working directory.
Result<std::filesystem::path> CurrentDirectory();

// The directory a path lies in: "." for a bare name.
std::filesystem::path DirectoryOf(const std::filesystem::path& path);

// The path a symbolic link holds, as written in the link.
Result<std::filesystem::path> ReadLink(const std::filesystem::path& link);

// Where a path leads once every symbolic link at it is followed: the path
// itself when it is no link (or does not exist), else the file the chain of
// links ends at, which need not exist yet.
Result<std::filesystem::path> FollowLinks(const std::filesystem::path& path);

// The absolute path `path` names once every symbolic link along it is
// followed; the part that does not exist yet is kept as written, cleaned.
Result<std::filesystem::path> ResolvePath(const std::filesystem::path& path);

}  // namespace lumvex
