#include "downloader/stage.h"

#include <fmt/format.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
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
  StagingReceiver(const Download& download, std::size_t position, ProgressBoard& board)
      : fileName_(std::filesystem::path(download.destination).filename().string()),
        sizeLimit_(download.sizeLimit),
        position_(position),
        board_(board) {
    const std::filesystem::path destination(download.destination);
    dir_ = destination.has_parent_path() ? destination.parent_path() : ".";
  }

  // Only the body of a successful response is staged.
  Result<bool> Begin(const http::Response& response) override {
    if (!response.Succeeded()) return false;
    LUMVEX_TRY(MakeDirectories(dir_));
    LUMVEX_TRY_ASSIGN(file_, TempFile::Create(dir_, kTempPrefix, TempFile::kUserFileMode));
    progress_ = &board_.Begin(position_, response.contentLength, Printable(fileName_));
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
    if (board_.OutputFailed()) return Fail(std::string(kOutputFailed));
    LUMVEX_TRY(file_->Write(chunk));
    hasher_.Update(chunk);
    return {};
  }

  // Ends the progress line, if the body was begun, whatever came of it.
  void EndProgress() {
    if (progress_ != nullptr) board_.End(*progress_);
    progress_ = nullptr;
  }

  const std::string& FileName() const { return fileName_; }
  // The temporary file; present once Begin() succeeded. Removed with the
  // receiver unless moved out.
  TempFile& File() { return *file_; }
  SHA512Hasher& Hasher() { return hasher_; }

 private:
  std::filesystem::path dir_;
  std::string fileName_;
  std::int64_t sizeLimit_;
  std::size_t position_;
  ProgressBoard& board_;
  std::int64_t received_ = 0;
  std::optional<TempFile> file_;
  SHA512Hasher hasher_;
  Progress* progress_ = nullptr;
};

// What became of one attempt, once its answer is in.
Result<StagedFile> verify(const Download& download, StagingReceiver& receiver, Result<http::Response> response) {
  receiver.EndProgress();
  if (!response) return Fail(std::move(response).error());
  if (!response->Succeeded()) {
    return Fail(Error::Http(response->status, fmt::format("download failed: {}", response->StatusLine())));
  }
  // A 2xx response always reached Begin(), so the file exists.
  TempFile& file = receiver.File();
  LUMVEX_TRY(file.Close());
  const std::string digest = receiver.Hasher().HexDigest();
  if (!download.expectedSHA512.empty() && !SameDigest(digest, download.expectedSHA512)) {
    return Fail(fmt::format("SHA-512 mismatch for {}: expected {}, got {}", receiver.FileName(),
                            download.expectedSHA512, digest));
  }
  return StagedFile(download.destination, std::move(file));
}

// The downloads of one StageAll() call. The transport answers on its own
// thread and reports each answer through a queue; everything else happens
// on the caller's thread.
class Staging {
 public:
  Staging(http::Transport& transport, const std::vector<Download>& downloads, std::ostream& out)
      : transport_(transport), downloads_(downloads), transfers_(downloads.size()), board_(out) {}

  Result<std::vector<StagedFile>> Run(const std::stop_token& stop) {
    std::stop_callback cancelAll(stop, [this] {
      for (Transfer& transfer : transfers_) transfer.cancel.request_stop();
    });
    std::size_t next = 0;
    std::size_t running = 0;
    for (;;) {
      // Nothing starts after a failed download: a run one after another
      // would have stopped there.
      for (; running < kMaxParallelDownloads && next < transfers_.size() && next < firstFailure_; ++next, ++running) {
        startAttempt(next);
      }
      if (running == 0) break;
      const std::size_t position = nextAnswered();
      Transfer& transfer = transfers_[position];
      Result<StagedFile> staged = verify(downloads_[position], *transfer.receiver, transfer.answer.get());
      transfer.receiver.reset();
      if (!staged && transfer.attempts < kDownloadAttempts && http::IsBrokenTransfer(staged.error())) {
        startAttempt(position);
        continue;
      }
      --running;
      board_.Over(position, !staged);
      if (!staged && position < firstFailure_) fail(position);
      transfer.outcome = std::move(staged);
    }

    if (firstFailure_ < transfers_.size()) return Fail(std::move(*transfers_[firstFailure_].outcome).error());
    std::vector<StagedFile> files;
    for (Transfer& transfer : transfers_) files.push_back(std::move(**transfer.outcome));
    return files;
  }

 private:
  // One download: its attempt in flight, and once it is over, its outcome.
  struct Transfer {
    std::stop_source cancel;
    int attempts = 0;
    std::unique_ptr<StagingReceiver> receiver;
    std::future<Result<http::Response>> answer;
    std::optional<Result<StagedFile>> outcome;
  };

  void startAttempt(std::size_t position) {
    Transfer& transfer = transfers_[position];
    ++transfer.attempts;
    transfer.receiver = std::make_unique<StagingReceiver>(downloads_[position], position, board_);
    transfer.answer = transport_.Start(transfer.cancel.get_token(), http::Request{.url = downloads_[position].url},
                                       *transfer.receiver, [this, position] {
                                         std::lock_guard lock(mu_);
                                         answered_.push_back(position);
                                         wake_.notify_one();
                                       });
  }

  std::size_t nextAnswered() {
    std::unique_lock lock(mu_);
    wake_.wait(lock, [this] { return !answered_.empty(); });
    const std::size_t position = answered_.front();
    answered_.pop_front();
    return position;
  }

  // The download at `position` failed: those after it are cancelled.
  void fail(std::size_t position) {
    firstFailure_ = position;
    for (std::size_t later = position + 1; later < transfers_.size(); ++later) transfers_[later].cancel.request_stop();
  }

  http::Transport& transport_;
  const std::vector<Download>& downloads_;
  std::vector<Transfer> transfers_;
  std::size_t firstFailure_ = std::numeric_limits<std::size_t>::max();
  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<std::size_t> answered_;  // guarded by mu_
  ProgressBoard board_;
};

}  // namespace

Result<void> StagedFile::Commit() {
  if (file_.Path().empty()) return {};
  return file_.CommitOver(Path);
}

Result<std::vector<StagedFile>> StageAll(std::stop_token stop, http::Transport& transport,
                                         const std::vector<Download>& downloads, std::ostream& out) {
  return Staging(transport, downloads, out).Run(stop);
}

Result<StagedFile> Stage(std::stop_token stop, http::Transport& transport, const std::string& url,
                         const std::string& destination, std::string_view expectedSHA512, std::ostream& out,
                         std::int64_t sizeLimit) {
  const std::vector<Download> one{
      {.url = url, .destination = destination, .expectedSHA512 = std::string(expectedSHA512), .sizeLimit = sizeLimit}};
  LUMVEX_TRY_ASSIGN(std::vector<StagedFile> files, StageAll(std::move(stop), transport, one, out));
  return std::move(files.front());
}

}  // namespace lumvex::downloader
