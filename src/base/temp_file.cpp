#include "base/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace lumvex {
namespace {

// How much written content waits before background writeback starts.
constexpr off_t kWritebackStep = 512 * 1024;

}  // namespace

std::string RandomSuffix() {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string suffix(10, '0');
  for (char& c : suffix) c = kAlphabet[pick(engine)];
  return suffix;
}

Result<TempFile> TempFile::Create(const std::filesystem::path& dir, std::string_view prefix) {
  const std::filesystem::path base = dir.empty() ? std::filesystem::path(".") : dir;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path path = base / (std::string(prefix) + RandomSuffix());
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return TempFile(fd, std::move(path));
    if (errno != EEXIST) {
      return Fail(Error::FromErrno("create temporary file in " + base.string(), errno));
    }
  }
  return Fail(Error::FromErrno("create temporary file in " + base.string(), EEXIST));
}

TempFile::TempFile(TempFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      written_(other.written_),
      submitted_(other.submitted_) {
  other.path_.clear();
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    discard();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    written_ = other.written_;
    submitted_ = other.submitted_;
    other.path_.clear();
  }
  return *this;
}

TempFile::~TempFile() { discard(); }

void TempFile::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

Result<void> TempFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(Error::FromErrno("write " + path_.string(), errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    written_ += n;
  }
  if (written_ - submitted_ >= kWritebackStep) {
    // Only a hint: errors show up in Sync().
    ::sync_file_range(fd_, submitted_, written_ - submitted_, SYNC_FILE_RANGE_WRITE);
    submitted_ = written_;
  }
  return {};
}

Result<void> TempFile::Chmod(unsigned mode) {
  if (::fchmod(fd_, mode) != 0) return Fail(Error::FromErrno("chmod " + path_.string(), errno));
  return {};
}

Result<void> TempFile::Sync() {
  if (::fsync(fd_) != 0) return Fail(Error::FromErrno("sync " + path_.string(), errno));
  return {};
}

Result<void> TempFile::Close() {
  if (fd_ < 0) return {};
  const int rc = ::close(std::exchange(fd_, -1));
  if (rc != 0) return Fail(Error::FromErrno("close " + path_.string(), errno));
  return {};
}

Result<void> TempFile::RenameTo(const std::filesystem::path& target) {
  LUMVEX_TRY(Close());
  if (::rename(path_.c_str(), target.c_str()) != 0) {
    return Fail(Error::FromErrno("rename " + path_.string() + " to " + target.string(), errno));
  }
  path_.clear();
  return {};
}

std::filesystem::path TempFile::Release() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  return std::exchange(path_, {});
}

}  // namespace lumvex
