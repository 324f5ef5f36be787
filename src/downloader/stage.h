#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/temp_file.h"
#include "http/transport.h"

namespace lumvex::downloader {

// A downloaded file whose digest was verified, held in a temporary file next
// to its destination until Commit() moves it there or Discard() removes it.
// An empty StagedFile (default-made, moved from, committed or discarded)
// does nothing on either.
class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(std::string destination, TempFile file) : Path(std::move(destination)), file_(std::move(file)) {}

  // Renames the temporary file over Path. On failure the temporary file
  // stays, so Discard() can still remove it.
  Result<void> Commit();
  // Removes the temporary file, ignoring errors.
  void Discard() { file_.Discard(); }
  // Hands the temporary file to the caller, who then commits or discards it.
  TempFile TakeFile() { return std::move(file_); }

  std::string Path;  // the destination

 private:
  TempFile file_;
};

// Downloads `url` into a ".lumvex-download-*" file in the directory of
// `destination` (created with its parents when missing), drawing a progress
// line on `out`, and checks its SHA-512 against `expectedSHA512` (ignoring
// letter case; empty skips the check). A body that grows past `sizeLimit`
// bytes (a server that never stops sending) ends the download. A transfer
// that breaks off is tried again from the start, up to three attempts in
// all. The file gets the mode of any new file of the user; its content is
// on its way to the disk but not yet flushed, which the caller does for all
// its files at once. Every failure leaves no temporary file behind; the
// destination itself is never touched.
inline constexpr std::int64_t kNoSizeLimit = -1;
// Why a run stops when its console output fails (a closed pipe, a full disk).
inline constexpr std::string_view kOutputFailed = "cannot write to standard output";
Result<StagedFile> Stage(std::stop_token stop, http::Transport& transport, const std::string& url,
                         const std::string& destination, std::string_view expectedSHA512, std::ostream& out,
                         std::int64_t sizeLimit = kNoSizeLimit);

}  // namespace lumvex::downloader
