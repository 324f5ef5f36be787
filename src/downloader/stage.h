#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/temp_file.h"
#include "http/transport.h"

namespace lumvex::downloader {

class Cache;

// A downloaded file whose digest was verified, held in a temporary file next
// to its destination until the caller takes the file to commit it or
// Discard() removes it. An empty StagedFile (default-made, moved from, taken
// or discarded) does nothing on Discard().
class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(std::string destination, TempFile file, std::string sha512)
      : Path(std::move(destination)), SHA512(std::move(sha512)), file_(std::move(file)) {}

  // Removes the temporary file, ignoring errors.
  void Discard() { file_.Discard(); }
  // Hands the temporary file to the caller, who then commits or discards it.
  TempFile TakeFile() { return std::move(file_); }
  // Where the verified bytes wait until the commit.
  const std::filesystem::path& ContentPath() const { return file_.Path(); }

  std::string Path;  // the destination
  // The SHA-512 of the staged bytes, computed as they were staged.
  std::string SHA512;

 private:
  TempFile file_;
};

// Why a run stops when its console output fails (a closed pipe, a full disk).
inline constexpr std::string_view kOutputFailed = "cannot write to standard output";
inline constexpr std::int64_t kNoSizeLimit = -1;
// Downloads that run at once; further ones wait for one of them to end.
inline constexpr std::size_t kMaxParallelDownloads = 6;

// One file to download and verify.
struct Download {
  std::string url;
  std::string destination;
  // Compared ignoring letter case; empty skips the check.
  std::string expectedSHA512;
  // Checked too when given, ignoring letter case: the one digest of a
  // pack's file that lists no SHA-512.
  std::string expectedSHA1;
  // A body that grows past it (a server that never stops sending) ends the
  // download.
  std::int64_t sizeLimit = kNoSizeLimit;
  // Where a redirect may lead (http::Request::checkRedirect).
  std::function<Result<void>(std::string_view url)> checkRedirect;
};

// Downloads each file into a ".lumvex-download-*" file in the directory of
// its destination (created with its parents when missing), at most
// kMaxParallelDownloads at once, started in the order given, with their
// progress lines on `out` (see ProgressBoard), and checks each SHA-512 (and
// SHA-1 where one is expected); the staged file carries its SHA-512. A
// transfer that breaks off is tried again from the start, up to three
// attempts in all. Each file gets the mode of any new file of the user; its
// content is on its way to the disk but not yet flushed, which the caller
// does for all its files at once.
//
// With a `cache`, a file it holds under the expected digest is copied from
// there instead (Cache::Take()), and a downloaded file, once verified, is
// added to it; a cache that cannot take it changes nothing of the run.
//
// Returns the staged files in the order given. When downloads fail, the
// error is that of the first of them in that order, as if they had run one
// after another: a failure cancels the downloads after it, while those
// before it go on, and none after it starts. `stop` cancels them all. Every
// failure leaves no temporary file behind; the destinations themselves are
// never touched.
Result<std::vector<StagedFile>> StageAll(std::stop_token stop, http::Transport& transport,
                                         const std::vector<Download>& downloads, std::ostream& out,
                                         const Cache* cache = nullptr);

}  // namespace lumvex::downloader
