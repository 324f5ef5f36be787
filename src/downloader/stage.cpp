#include "downloader/stage.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

#include "base/quote.h"
#include "base/temp_file.h"
#include "downloader/progress.h"
#include "downloader/sha512.h"

namespace lumvex::downloader {

namespace {

constexpr std::string_view kTempPrefix = ".lumvex-download-";
constexpr mode_t kDirectoryMode = 0755;

// Creates `dir` and its missing parents.
Result<void> makeDirectories(const std::filesystem::path& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return Fail(Error::FromErrno("mkdir " + dir.string(), ENOTDIR));
  }
  const std::filesystem::path parent = dir.parent_path();
  if (!parent.empty() && parent != dir) LUMVEX_TRY(makeDirectories(parent));
  // EEXIST: made meanwhile by someone else, which is as good.
  if (::mkdir(dir.c_str(), kDirectoryMode) != 0 && errno != EEXIST) {
    return Fail(Error::FromErrno("mkdir " + dir.string(), errno));
  }
  return {};
}

// Takes an accepted body: each chunk is counted by the progress line, then
// written to the temporary file and hashed.
class StagingReceiver final : public BodyReceiver {
 public:
  StagingReceiver(std::filesystem::path dir, std::string fileName, std::int64_t sizeLimit, std::ostream& out)
      : dir_(std::move(dir)), fileName_(std::move(fileName)), sizeLimit_(sizeLimit), out_(out) {}

  Result<void> Begin(const Response& response) override {
    LUMVEX_TRY(makeDirectories(dir_));
    LUMVEX_TRY_ASSIGN(file_, TempFile::Create(dir_, kTempPrefix));
    progress_.emplace(response.ContentLength, out_);
    progress_->Name(Printable(fileName_));
    renderer_.emplace(*progress_);
    return {};
  }

  Result<void> Write(std::string_view chunk) override {
    received_ += static_cast<std::int64_t>(chunk.size());
    if (sizeLimit_ != kNoSizeLimit && received_ > sizeLimit_) {
      return Fail(fmt::format("download of {} is larger than its published size of {} bytes", Printable(fileName_),
                              sizeLimit_));
    }
    progress_->Write(chunk);
    LUMVEX_TRY(file_->Write(chunk));
    hasher_.Update(chunk);
    return {};
  }

  // Ends the progress line, if the body was begun, whatever came of it.
  void FinishProgress() {
    if (renderer_) renderer_->Finish();
    renderer_.reset();
  }

  // The temporary file; present once Begin() succeeded. Removed with the
  // receiver unless released.
  TempFile& File() { return *file_; }
  SHA512Hasher& Hasher() { return hasher_; }

 private:
  std::filesystem::path dir_;
  std::string fileName_;
  std::int64_t sizeLimit_;
  std::int64_t received_ = 0;
  std::ostream& out_;
  std::optional<TempFile> file_;
  SHA512Hasher hasher_;
  std::optional<Progress> progress_;
  std::optional<ProgressRenderer> renderer_;  // after progress_: must end first
};

}  // namespace

StagedFile::StagedFile(StagedFile&& other) noexcept
    : Path(std::exchange(other.Path, {})), tempPath(std::exchange(other.tempPath, {})) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    Discard();
    Path = std::exchange(other.Path, {});
    tempPath = std::exchange(other.tempPath, {});
  }
  return *this;
}

StagedFile::~StagedFile() { Discard(); }

Result<void> StagedFile::Commit() {
  if (tempPath.empty()) return {};
  if (std::rename(tempPath.c_str(), Path.c_str()) != 0) {
    return Fail(Error::FromErrno(fmt::format("rename {} to {}", tempPath, Path), errno));
  }
  tempPath.clear();
  return {};
}

void StagedFile::Discard() {
  if (tempPath.empty()) return;
  std::remove(tempPath.c_str());
  tempPath.clear();
}

Result<StagedFile> Stage(std::stop_token stop, HTTPClient& client, const std::string& url,
                         const std::string& destination, std::string_view expectedSHA512, std::ostream& out,
                         std::int64_t sizeLimit) {
  const std::filesystem::path destinationPath(destination);
  const std::string fileName = destinationPath.filename().string();
  StagingReceiver receiver(destinationPath.has_parent_path() ? destinationPath.parent_path() : ".", fileName,
                           sizeLimit, out);

  const Result<Response> response = client.Get(std::move(stop), url, receiver);
  receiver.FinishProgress();
  if (!response) return Fail(response.error());
  if (response->StatusCode < 200 || response->StatusCode > 299) {
    return Fail(Error::Http(response->StatusCode, fmt::format("download failed: {}", response->Status)));
  }

  // A 2xx response always reached Begin(), so the file exists.
  TempFile& file = receiver.File();
  LUMVEX_TRY(file.Sync());
  LUMVEX_TRY(file.Close());
  const std::string digest = receiver.Hasher().HexDigest();
  if (!expectedSHA512.empty() && !SameDigest(digest, expectedSHA512)) {
    return Fail(fmt::format("SHA-512 mismatch for {}: expected {}, got {}", fileName, expectedSHA512, digest));
  }
  return StagedFile(destination, file.Release().string());
}

}  // namespace lumvex::downloader
