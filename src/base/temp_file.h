#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/file_descriptor.h"
#include "base/temp_names.h"

namespace lumvex {

// A file created exclusively under a fresh random name in a given directory,
// written, then committed: renamed over its target, or given its target's
// name only if nothing has it yet. Until it is committed or released, the
// destructor closes and removes it, so no failure path leaves it behind.
class TempFile {
 public:
  // Only the owner may read a file that is not finished.
  static constexpr unsigned kPrivateMode = 0600;
  // The mode any new file of the user gets: the umask applies.
  static constexpr unsigned kUserFileMode = 0666;

  // Creates "<dir>/<prefix of kind><random suffix>" with `mode` (less the umask).
  static Result<TempFile> Create(const std::filesystem::path& dir, TempKind kind, unsigned mode = kPrivateMode);
  // Creates a file at a name chosen beforehand; fails when it exists.
  static Result<TempFile> CreateAt(const std::filesystem::path& path, unsigned mode = kPrivateMode);

  // No file: the state after a commit, a release or a move.
  TempFile() = default;
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  // Empty once committed, released or moved from.
  const std::filesystem::path& Path() const { return path_; }

  // Appends `bytes`. Once a good deal is written, the kernel is asked to
  // start writing it to disk in the background, so that a later flush waits
  // only for the last part instead of the whole file.
  Result<void> Write(std::string_view bytes);
  // Gives the file, still empty, the content of `source` without copying
  // it (a reflink); false where the file system cannot, and the file stays
  // empty.
  bool CloneFrom(const FileDescriptor& source);
  // Reads back up to `buffer.size()` bytes of what was written, from
  // `offset`; 0 at the end. Safe while another thread goes on writing.
  Result<std::size_t> ReadAt(std::int64_t offset, std::span<char> buffer) const;
  // Sets the mode exactly, whatever the umask.
  Result<void> Chmod(unsigned mode);
  // Flushes the content to stable storage.
  Result<void> Sync();
  // Starts writeback of what is still unwritten and closes the file; it
  // stays on disk under its temporary name.
  Result<void> Close();
  // Closes the file and renames it over `target`.
  Result<void> CommitOver(const std::filesystem::path& target);
  // Closes the file and gives it the name `target`, which must not exist:
  // fails with EEXIST when something is there, and leaves it alone.
  Result<void> CommitAsNew(const std::filesystem::path& target);
  // Closes the file and hands its path to the caller, who now owns it.
  std::filesystem::path Release();
  // Closes and removes the file now.
  void Discard() noexcept;

 private:
  TempFile(FileDescriptor file, std::filesystem::path path) : file_(std::move(file)), path_(std::move(path)) {}
  void startWriteback();

  FileDescriptor file_;
  std::filesystem::path path_;
  std::int64_t written_ = 0;    // bytes written so far
  std::int64_t submitted_ = 0;  // bytes handed to background writeback
};

// A random suffix of letters and digits for temporary names.
std::string RandomSuffix();

}  // namespace lumvex
