#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex {

// A file created exclusively under a fresh random name in a given directory.
// Until it is renamed into place or released, the destructor closes and
// removes it, so no failure path leaves it behind.
class TempFile {
 public:
  // Creates "<dir>/<prefix><random suffix>" with O_EXCL, mode 0600.
  static Result<TempFile> Create(const std::filesystem::path& dir, std::string_view prefix);

  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const std::filesystem::path& Path() const { return path_; }

  // Appends `bytes`. Once a good deal is written, the kernel is asked to
  // start writing it to disk in the background, so that Sync() waits only
  // for the last part instead of the whole file.
  Result<void> Write(std::string_view bytes);
  Result<void> Chmod(unsigned mode);
  // Flushes the content to stable storage.
  Result<void> Sync();
  Result<void> Close();
  // Closes (if open) and renames the file over `target`; afterwards the
  // destructor leaves the target alone.
  Result<void> RenameTo(const std::filesystem::path& target);
  // Closes the file and hands its path to the caller, who now owns it.
  std::filesystem::path Release();

 private:
  TempFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  void discard() noexcept;

  int fd_ = -1;
  std::filesystem::path path_;
  off_t written_ = 0;    // bytes written so far
  off_t submitted_ = 0;  // bytes handed to background writeback
};

// A random suffix of letters and digits for temporary names.
std::string RandomSuffix();

}  // namespace lumvex
