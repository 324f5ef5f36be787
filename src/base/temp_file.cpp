#include "base/temp_file.h"

#include <random>

#include "base/cache_storage.h"
#include "base/files.h"

namespace lumvex {
namespace {

// How much written content waits before background writeback starts.
constexpr std::int64_t kWritebackStep = 512 * 1024;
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

Result<TempFile> TempFile::Create(const std::filesystem::path& dir, TempKind kind, unsigned mode) {
  const std::filesystem::path base = dir.empty() ? std::filesystem::path(".") : dir;
  std::error_code failure = std::make_error_code(std::errc::file_exists);
  for (int attempt = 0; attempt < kNameAttempts && failure == std::errc::file_exists; ++attempt) {
    std::filesystem::path path = base / (std::string(TempPrefix(kind)) + RandomSuffix());
    Result<FileDescriptor> file = CreateNewFile(path, mode);
    if (file) return TempFile(std::move(*file), std::move(path));
    failure = file.error().Code();
  }
  return Fail(Error::System("create temporary file in " + base.string(), failure));
}

Result<TempFile> TempFile::CreateAt(const std::filesystem::path& path, unsigned mode) {
  LUMVEX_TRY_ASSIGN(FileDescriptor file, CreateNewFile(path, mode));
  return TempFile(std::move(file), path);
}

// A moved-from path has no defined content, so it is emptied explicitly; otherwise the destructor
// of other could delete the file now owned here.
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
  if (!path_.empty()) (void)RemoveFile(path_);
  path_.clear();
}

void TempFile::startWriteback() {
  if (!file_.IsOpen() || written_ == submitted_) return;
  StartWriteback(file_, submitted_, written_ - submitted_);
  submitted_ = written_;
}

Result<void> TempFile::Write(std::string_view bytes) {
  LUMVEX_TRY(WriteAll(file_, bytes, path_));
  written_ += static_cast<std::int64_t>(bytes.size());
  if (written_ - submitted_ >= kWritebackStep) startWriteback();
  return {};
}

bool TempFile::CloneFrom(const FileDescriptor& source) { return CloneContent(source, file_); }

Result<std::size_t> TempFile::ReadAt(std::int64_t offset, std::span<char> buffer) const {
  return ReadSomeAt(file_, offset, buffer, path_);
}

Result<void> TempFile::Chmod(unsigned mode) { return SetMode(file_, mode, path_); }

Result<void> TempFile::Sync() { return FlushFile(file_, path_); }

Result<void> TempFile::Close() {
  startWriteback();
  return file_.Close(path_.string());
}

// If closing or renaming fails, path_ is still set and the destructor removes the temporary file.
Result<void> TempFile::CommitOver(const std::filesystem::path& target) {
  LUMVEX_TRY(Close());
  LUMVEX_TRY(Rename(path_, target));
  path_.clear();
  return {};
}

Result<void> TempFile::CommitAsNew(const std::filesystem::path& target) {
  LUMVEX_TRY(Close());
  LUMVEX_TRY(RenameAsNew(path_, target));
  path_.clear();
  return {};
}

std::filesystem::path TempFile::Release() {
  file_ = FileDescriptor();
  return std::exchange(path_, {});
}

}  // namespace lumvex
