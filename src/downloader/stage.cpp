#include "downloader/stage.h"

#include <fmt/format.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>

#include "base/ascii.h"
#include "base/files.h"
#include "base/quote.h"
#include "base/temp_names.h"
#include "downloader/cache.h"
#include "downloader/progress.h"
#include "downloader/sha512.h"
#include "http/url.h"

namespace lumvex::downloader {

namespace {

// A transfer that breaks off is tried this many times in all.
constexpr int kDownloadAttempts = 3;
// Written bytes are hashed in steps of this size while a download runs, and
// read back from the file in pieces of at most kReadBackSize.
constexpr std::int64_t kHashStep = 64 * 1024;
constexpr std::size_t kReadBackSize = 256 * 1024;

// Takes an accepted body on the transport's thread: each chunk is counted
// by the progress line and written to the temporary file. The caller's
// thread hashes what is written, read back from the file while more
// arrives, so that receiving and hashing run side by side.
class StagingReceiver final : public http::Receiver {
 public:
  // `written` is called on the transport's thread each time another
  // kHashStep bytes are in the file.
  StagingReceiver(const Download& download, std::size_t position, ProgressBoard& board, std::function<void()> written)
      : fileName_(std::filesystem::path(download.destination).filename().string()),
        sizeLimit_(download.sizeLimit),
        position_(position),
        board_(board),
        written_(std::move(written)) {
    const std::filesystem::path destination(download.destination);
    dir_ = destination.has_parent_path() ? destination.parent_path() : ".";
    if (!download.expectedSHA1.empty()) sha1_.emplace();
  }

  // Only the body of a successful response is staged.
  Result<bool> Begin(const http::Response& response) override {
    if (!response.Succeeded()) return false;
    LUMVEX_TRY(MakeDirectories(dir_));
    LUMVEX_TRY_ASSIGN(file_, TempFile::Create(dir_, TempKind::Download, TempFile::kUserFileMode));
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
    if (received_ - announced_ >= kHashStep) {
      announced_ = received_;
      written_();
    }
    return {};
  }

  // Ends the progress line, if the body was begun, whatever came of it.
  void EndProgress() {
    if (progress_ != nullptr) board_.End(*progress_);
    progress_ = nullptr;
  }

  // On the caller's thread, after `written` was called or the answer is
  // in: hashes the next piece of the file beyond what was hashed before,
  // at most `buffer.size()` bytes. False once it has hashed all the file
  // holds.
  Result<bool> HashMore(std::span<char> buffer) {
    if (readError_) return Fail(*readError_);
    auto read = file_->ReadAt(hashed_, buffer);
    if (!read) {
      readError_ = read.error();
      return Fail(std::move(read).error());
    }
    hasher_.Update(std::string_view(buffer.data(), *read));
    if (sha1_) sha1_->Update(std::string_view(buffer.data(), *read));
    hashed_ += static_cast<off_t>(*read);
    return *read != 0;
  }

  const std::string& FileName() const { return fileName_; }
  // The temporary file; present once Begin() succeeded. Removed with the
  // receiver unless moved out.
  TempFile& File() { return *file_; }
  SHA512Hasher& Hasher() { return hasher_; }
  // Present when a SHA-1 is expected.
  std::optional<SHA1Hasher>& SHA1() { return sha1_; }

 private:
  // The transport's thread's; the caller's thread reads file_ back only
  // after written_ or the answer said it is there.
  std::filesystem::path dir_;
  std::string fileName_;
  std::int64_t sizeLimit_;
  std::size_t position_;
  ProgressBoard& board_;
  std::function<void()> written_;
  std::int64_t received_ = 0;
  std::int64_t announced_ = 0;
  std::optional<TempFile> file_;
  Progress* progress_ = nullptr;
  // The caller's thread's.
  SHA512Hasher hasher_;
  std::optional<SHA1Hasher> sha1_;
  off_t hashed_ = 0;
  std::optional<Error> readError_;
};

// What became of one attempt, once its answer is in.
Result<StagedFile> verify(const Download& download, StagingReceiver& receiver, Result<http::Response> response,
                          std::span<char> readBuffer) {
  receiver.EndProgress();
  if (!response && http::CouldNotConnect(response.error())) {
    // The host is named with what to check; the transport's words stay at
    // the end for a bug report.
    const auto url = http::ParseURL(download.url);
    return Fail(Error::Wrap(fmt::format("cannot download {} from {}; check your network or proxy", receiver.FileName(),
                                        url ? url->host : download.url),
                            std::move(response).error()));
  }
  if (!response) return Fail(std::move(response).error());
  if (!response->Succeeded()) {
    return Fail(Error::Http(response->status, fmt::format("download failed: {}", response->StatusLine())));
  }
  // A 2xx response always reached Begin(), so the file exists.
  for (;;) {
    LUMVEX_TRY_ASSIGN(const bool more, receiver.HashMore(readBuffer));
    if (!more) break;
  }
  TempFile& file = receiver.File();
  LUMVEX_TRY(file.Close());
  std::string digest = receiver.Hasher().HexDigest();
  if (!download.expectedSHA512.empty() && !SameDigest(digest, download.expectedSHA512)) {
    return Fail(fmt::format("SHA-512 mismatch for {}: expected {}, got {}", receiver.FileName(),
                            download.expectedSHA512, digest));
  }
  if (std::optional<SHA1Hasher>& sha1 = receiver.SHA1()) {
    const std::string sha1Digest = sha1->HexDigest();
    if (!SameDigest(sha1Digest, download.expectedSHA1)) {
      return Fail(fmt::format("SHA-1 mismatch for {}: expected {}, got {}", receiver.FileName(), download.expectedSHA1,
                              sha1Digest));
    }
  }
  return StagedFile(download.destination, std::move(file), std::move(digest));
}

// The downloads of one StageAll() call. The transport receives on its own
// thread and reports each answer and each step of bytes written;
// everything else, hashing included, happens on the caller's thread.
class Staging {
 public:
  Staging(http::Transport& transport, const std::vector<Download>& downloads, std::ostream& out, const Cache* cache)
      : transport_(transport),
        cache_(cache),
        out_(out),
        downloads_(downloads),
        transfers_(downloads.size()),
        readBuffer_(kReadBackSize),
        board_(out) {}

  Result<std::vector<StagedFile>> Run(const std::stop_token& stop) {
    std::stop_callback cancelAll(stop, [this] {
      for (Transfer& transfer : transfers_) transfer.cancel.request_stop();
    });
    takeCached(stop);
    std::size_t next = 0;
    std::size_t running = 0;
    for (;;) {
      // Nothing starts after a failed download: a run one after another
      // would have stopped there.
      for (; running < kMaxParallelDownloads && next < transfers_.size() && next < firstFailure_; ++next) {
        if (transfers_[next].outcome) continue;
        startAttempt(next);
        ++running;
      }
      if (running == 0) break;
      const std::size_t position = nextAnswered();
      Transfer& transfer = transfers_[position];
      Result<StagedFile> staged = verify(downloads_[position], *transfer.receiver, transfer.answer.get(), readBuffer_);
      transfer.receiver.reset();
      if (!staged && transfer.attempts < kDownloadAttempts && http::IsBrokenTransfer(staged.error())) {
        startAttempt(position);
        continue;
      }
      --running;
      // Under the digest of what was verified, which a file known only by
      // its SHA-1 has too.
      if (staged && cache_ != nullptr) (void)cache_->Store(staged->SHA512, staged->ContentPath());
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

  // The files the cache holds, in order, before any download starts: they
  // are local and quick. A file whose entry is gone or damaged is left to
  // be downloaded, unless nobody knows where from (a plan made to take it
  // from the cache alone).
  void takeCached(const std::stop_token& stop) {
    if (cache_ == nullptr) return;
    for (std::size_t position = 0; position < transfers_.size() && !stop.stop_requested(); ++position) {
      const Download& download = downloads_[position];
      Result<std::optional<StagedFile>> taken = cache_->Take(download, out_);
      if (taken && *taken) {
        transfers_[position].outcome = std::move(**taken);
        continue;
      }
      if (taken && !download.url.empty()) continue;
      if (taken) {
        transfers_[position].outcome =
            Fail(fmt::format("the cached copy of {} is gone or damaged; run the command again to download it",
                             Printable(std::filesystem::path(download.destination).filename().string())));
      } else {
        transfers_[position].outcome = Fail(std::move(taken).error());
      }
      fail(position);
      return;
    }
  }

  void startAttempt(std::size_t position) {
    Transfer& transfer = transfers_[position];
    ++transfer.attempts;
    transfer.receiver = std::make_unique<StagingReceiver>(downloads_[position], position, board_,
                                                          [this, position, attempt = transfer.attempts] {
                                                            std::lock_guard lock(mu_);
                                                            written_.push_back({position, attempt});
                                                            wake_.notify_one();
                                                          });
    transfer.answer = transport_.Start(
        transfer.cancel.get_token(),
        http::Request{.url = downloads_[position].url, .checkRedirect = downloads_[position].checkRedirect},
        *transfer.receiver, [this, position] {
          std::lock_guard lock(mu_);
          answered_.push_back(position);
          wake_.notify_one();
        });
  }

  // The position of the next download whose answer is in. Meanwhile the
  // bytes that arrive are hashed, a piece for each report; a failed read
  // ends the download at its answer.
  std::size_t nextAnswered() {
    std::unique_lock lock(mu_);
    for (;;) {
      wake_.wait(lock, [this] { return !answered_.empty() || !written_.empty(); });
      // Answers first, so that the next download starts as soon as one ends.
      if (!answered_.empty()) {
        const std::size_t position = answered_.front();
        answered_.pop_front();
        return position;
      }
      const auto [position, attempt] = written_.front();
      written_.pop_front();
      lock.unlock();
      // An attempt whose answer was taken has been hashed to its end.
      Transfer& transfer = transfers_[position];
      if (transfer.receiver && transfer.attempts == attempt) (void)transfer.receiver->HashMore(readBuffer_);
      lock.lock();
    }
  }

  // The download at `position` failed: those after it are cancelled.
  void fail(std::size_t position) {
    firstFailure_ = position;
    for (std::size_t later = position + 1; later < transfers_.size(); ++later) transfers_[later].cancel.request_stop();
  }

  http::Transport& transport_;
  const Cache* cache_;
  std::ostream& out_;
  const std::vector<Download>& downloads_;
  std::vector<Transfer> transfers_;
  std::size_t firstFailure_ = std::numeric_limits<std::size_t>::max();
  std::mutex mu_;
  std::condition_variable wake_;
  // Guarded by mu_: the downloads whose answers are in, and the attempts
  // (position, attempt) that wrote another step of bytes.
  std::deque<std::size_t> answered_;
  std::deque<std::pair<std::size_t, int>> written_;
  std::vector<char> readBuffer_;
  ProgressBoard board_;
};

}  // namespace

Result<std::vector<StagedFile>> StageAll(std::stop_token stop, http::Transport& transport,
                                         const std::vector<Download>& downloads, std::ostream& out,
                                         const Cache* cache) {
  return Staging(transport, downloads, out, cache).Run(stop);
}

}  // namespace lumvex::downloader
