#include "base/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "base/files.h"

namespace lumvex {
namespace {

// How much written content waits before background writeback starts.
constexpr off_t kWritebackStep = 512 * 1024;
constexpr int kNameAttempts = 100;

}  // namespace

std::string RandomSuffix() {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string suffix(10, '0');
  for (char& c : suffix) c = kAlphabet[pick(engine)];
  return suffix;
}

Result<TempFile> TempFile::Create(const std::filesystem::path& dir, std::string_view prefix, unsigned mode) {
  const std::filesystem::path base = dir.empty() ? std::filesystem::path(".") : dir;
  int err = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && err == EEXIST; ++attempt) {
    std::filesystem::path path = base / (std::string(prefix) + RandomSuffix());
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode)));
    if (file.IsOpen()) return TempFile(std::move(file), std::move(path));
    err = errno;
  }
  return Fail(Error::FromErrno("create temporary file in " + base.string(), err));
}

Result<TempFile> TempFile::CreateAt(const std::filesystem::path& path, unsigned mode) {
  FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode)));
  if (!file.IsOpen()) {
    const int err = errno;
    return Fail(Error::FromErrno("create " + path.string(), err));
  }
  return TempFile(std::move(file), path);
}

TempFile::TempFile(TempFile&& other) noexcept
    : file_(std::move(other.file_)),
      path_(std::exchange(other.path_, {})),
      written_(other.written_),
      submitted_(other.submitted_) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    Discard();
    file_ = std::move(other.file_);
    path_ = std::exchange(other.path_, {});
    written_ = other.written_;
    submitted_ = other.submitted_;
  }
  return *this;
}

TempFile::~TempFile() { Discard(); }

void TempFile::Discard() noexcept {
  file_ = FileDescriptor();
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

void TempFile::startWriteback() {
  if (!file_.IsOpen() || written_ == submitted_) return;
  // Only a hint: errors show up when the file is flushed.
  ::sync_file_range(file_.Get(), submitted_, written_ - submitted_, SYNC_FILE_RANGE_WRITE);
  submitted_ = written_;
}

Result<void> TempFile::Write(std::string_view bytes) {
  LUMVEX_TRY(WriteAll(file_, bytes, path_));
  written_ += static_cast<off_t>(bytes.size());
  if (written_ - submitted_ >= kWritebackStep) startWriteback();
  return {};
}

Result<std::size_t> TempFile::ReadAt(off_t offset, std::span<char> buffer) const {
  for (;;) {
    const ssize_t n = ::pread(file_.Get(), buffer.data(), buffer.size(), offset);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) {
      const int err = errno;
      return Fail(Error::FromErrno("read " + path_.string(), err));
    }
  }
}

Result<void> TempFile::Chmod(unsigned mode) {
  if (::fchmod(file_.Get(), static_cast<mode_t>(mode)) != 0) {
    const int err = errno;
    return Fail(Error::FromErrno("chmod " + path_.string(), err));
  }
  return {};
}

Result<void> TempFile::Sync() {
  if (::fsync(file_.Get()) != 0) {
    const int err = errno;
    return Fail(Error::FromErrno("sync " + path_.string(), err));
  }
  return {};
}

Result<void> TempFile::Close() {
  startWriteback();
  return file_.Close(path_.string());
}

Result<void> TempFile::CommitOver(const std::filesystem::path& target) {
  LUMVEX_TRY(Close());
  LUMVEX_TRY(Rename(path_, target));
  path_.clear();
  return {};
}

Result<void> TempFile::CommitAsNew(const std::filesystem::path& target) {
  LUMVEX_TRY(Close());
  // A hard link fails when the name is taken, where a rename would replace.
  if (::link(path_.c_str(), target.c_str()) != 0) {
    const int err = errno;
    return Fail(Error::FromErrno("create " + target.string(), err));
  }
  Discard();
  return {};
}

std::filesystem::path TempFile::Release() {
  file_ = FileDescriptor();
  return std::exchange(path_, {});
}

}  // namespace lumvex
