#pragma once

#include <cstdint>
#include <ostream>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/error.h"
#include "downloader/http_client.h"

namespace lumvex::downloader {

// A downloaded file whose digest was verified, held in a temporary file next
// to its destination until Commit() moves it there or Discard() removes it.
// An empty StagedFile (default-made, moved from, committed or discarded)
// does nothing on either.
class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // Discards a file that was neither committed nor discarded.
  ~StagedFile();

  // Renames the temporary file over Path. On failure the temporary file
  // stays, so Discard() can still remove it.
  Result<void> Commit();
  // Removes the temporary file, ignoring errors.
  void Discard();

  std::string Path;  // the destination

 private:
  friend Result<StagedFile> Stage(std::stop_token, HTTPClient&, const std::string&, const std::string&,
                                  std::string_view, std::ostream&, std::int64_t);
  StagedFile(std::string path, std::string temporaryPath) : Path(std::move(path)), tempPath(std::move(temporaryPath)) {}

  std::string tempPath;
};

// Downloads `url` into a ".lumvex-download-*" file in the directory of
// `destination` (created with its parents when missing), drawing a progress
// line on `out`, and checks its SHA-512 against `expectedSHA512` (ignoring
// letter case; empty skips the check). A body that grows past `sizeLimit`
// bytes (a server that never stops sending) ends the download. Every
// failure leaves no temporary file behind; the destination itself is never
// touched.
inline constexpr std::int64_t kNoSizeLimit = -1;
Result<StagedFile> Stage(std::stop_token stop, HTTPClient& client, const std::string& url,
                         const std::string& destination, std::string_view expectedSHA512, std::ostream& out,
                         std::int64_t sizeLimit = kNoSizeLimit);

}  // namespace lumvex::downloader
