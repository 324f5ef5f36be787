#include "downloader/stage.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "base/files.h"
#include "base/quote.h"
#include "downloader/progress.h"
#include "downloader/sha512.h"

namespace lumvex::downloader {

namespace {

constexpr std::string_view kTempPrefix = ".lumvex-download-";
// A transfer that breaks off is tried this many times in all.
constexpr int kDownloadAttempts = 3;

// Takes an accepted body: each chunk is counted by the progress line, then
// written to the temporary file and hashed.
class StagingReceiver final : public http::Receiver {
 public:
  StagingReceiver(std::filesystem::path dir, std::string fileName, std::int64_t sizeLimit, std::ostream& out)
      : dir_(std::move(dir)), fileName_(std::move(fileName)), sizeLimit_(sizeLimit), out_(out) {}

  // Only the body of a successful response is staged.
  Result<bool> Begin(const http::Response& response) override {
    if (!response.Succeeded()) return false;
    LUMVEX_TRY(MakeDirectories(dir_));
    LUMVEX_TRY_ASSIGN(file_, TempFile::Create(dir_, kTempPrefix, TempFile::kUserFileMode));
    progress_.emplace(response.contentLength, out_);
    progress_->Name(Printable(fileName_));
    renderer_.emplace(*progress_);
    return true;
  }

  Result<void> Write(std::string_view chunk) override {
    received_ += static_cast<std::int64_t>(chunk.size());
    if (sizeLimit_ != kNoSizeLimit && received_ > sizeLimit_) {
      return Fail(fmt::format("download of {} is larger than its published size of {} bytes", Printable(fileName_),
                              sizeLimit_));
    }
    progress_->Write(chunk);
    // Nobody sees this run any more: it stops, and undoes itself.
    if (progress_->OutputFailed()) return Fail(std::string(kOutputFailed));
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
  // receiver unless moved out.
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

// One attempt of Stage().
Result<StagedFile> stageOnce(std::stop_token stop, http::Transport& transport, const std::string& url,
                             const std::string& destination, std::string_view expectedSHA512, std::ostream& out,
                             std::int64_t sizeLimit) {
  const std::filesystem::path destinationPath(destination);
  const std::string fileName = destinationPath.filename().string();
  StagingReceiver receiver(destinationPath.has_parent_path() ? destinationPath.parent_path() : ".", fileName, sizeLimit,
                           out);

  const Result<http::Response> response = transport.Perform(std::move(stop), http::Request{.url = url}, receiver);
  receiver.FinishProgress();
  if (!response) return Fail(response.error());
  if (!response->Succeeded()) {
    return Fail(Error::Http(response->status, fmt::format("download failed: {}", response->StatusLine())));
  }

  // A 2xx response always reached Begin(), so the file exists.
  TempFile& file = receiver.File();
  LUMVEX_TRY(file.Close());
  const std::string digest = receiver.Hasher().HexDigest();
  if (!expectedSHA512.empty() && !SameDigest(digest, expectedSHA512)) {
    return Fail(fmt::format("SHA-512 mismatch for {}: expected {}, got {}", fileName, expectedSHA512, digest));
  }
  return StagedFile(destination, std::move(file));
}

}  // namespace

Result<void> StagedFile::Commit() {
  if (file_.Path().empty()) return {};
  return file_.CommitOver(Path);
}

Result<StagedFile> Stage(std::stop_token stop, http::Transport& transport, const std::string& url,
                         const std::string& destination, std::string_view expectedSHA512, std::ostream& out,
                         std::int64_t sizeLimit) {
  for (int attempt = 1;; ++attempt) {
    auto staged = stageOnce(stop, transport, url, destination, expectedSHA512, out, sizeLimit);
    if (staged || attempt == kDownloadAttempts || !http::IsBrokenTransfer(staged.error())) return staged;
  }
}

}  // namespace lumvex::downloader
