#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/file_descriptor.h"
#include "base/temp_file.h"
#include "downloader/sha512.h"
#include "downloader/stage.h"

namespace lumvex::downloader {

// Why a copy failed: reading the source, or writing the copy.
struct CopyFailure {
  Error error;
  bool reading = false;
};

// Reads `source` to its end into `hasher`, when there is one, and into
// `copy` unless it already has the content (a reflink, tried first).
std::expected<void, CopyFailure> CopyHashing(const FileDescriptor& source, const std::filesystem::path& sourcePath,
                                             TempFile& copy, SHA512Hasher* hasher);

// A file the project already holds, staged for `destination` as a download
// is: copied (a reflink where the file system offers one) into a
// ".lumvex-download-*" file beside it, its SHA-512 checked on the way, so
// that a file that moves within the project (switched on or off) goes
// through the run's transaction like any other.
Result<StagedFile> StageCopy(const std::filesystem::path& source, const std::string& destination,
                             std::string_view expectedSHA512);

}  // namespace lumvex::downloader
