/*
 * Copies a file into a temporary one, by reflink or through a buffer, and turns it into a staged
 * file once its SHA-512 matches. The digest covers the bytes read from the source; the copy is not
 * read back.
 */
#include "downloader/file_copy.h"

#include <fmt/format.h>

#include <vector>

#include "base/ascii.h"
#include "base/files.h"
#include "base/temp_names.h"

namespace lumvex::downloader {
namespace {

constexpr std::size_t kCopyBufferSize = 256 * 1024;

}  // namespace

std::expected<void, CopyFailure> CopyHashing(const FileDescriptor& source, const std::filesystem::path& sourcePath,
                                             TempFile& copy, SHA512Hasher* hasher) {
  const bool cloned = copy.CloneFrom(source);
  // Without a hasher a clone needs no reading at all; with one, the loop still reads the whole
  // source for the digest.
  if (cloned && hasher == nullptr) return {};
  std::vector<char> buffer(kCopyBufferSize);
  for (;;) {
    auto read = ReadSome(source, buffer, sourcePath);
    if (!read) return std::unexpected(CopyFailure{std::move(read).error(), true});
    // An empty source ends here on the first pass, which counts as success.
    if (*read == 0) return {};
    const std::string_view bytes(buffer.data(), *read);
    if (hasher != nullptr) hasher->Update(bytes);
    if (cloned) continue;
    // `reading` stays false here, which tells a failed write from a failed read.
    if (auto written = copy.Write(bytes); !written) return std::unexpected(CopyFailure{std::move(written).error()});
  }
}

Result<StagedFile> StageCopy(const std::filesystem::path& source, const std::string& destination,
                             std::string_view expectedSHA512) {
  // Opened first, so a missing source fails before a temporary file is made.
  LUMVEX_TRY_ASSIGN(const FileDescriptor file, OpenRegularFile(source));
  LUMVEX_TRY_ASSIGN(TempFile staged,
                    TempFile::Create(DirectoryOf(destination), TempKind::Download, TempFile::kUserFileMode));
  SHA512Hasher hasher;
  if (auto copied = CopyHashing(file, source, staged, &hasher); !copied) return Fail(std::move(copied.error().error));
  LUMVEX_TRY(staged.Close());
  std::string digest = hasher.HexDigest();
  // On a mismatch `staged` is never moved out, so its temporary file goes with it.
  if (!SameDigest(digest, expectedSHA512)) {
    return Fail(
        fmt::format("SHA-512 mismatch for {}: expected {}, got {}", source.generic_string(), expectedSHA512, digest));
  }
  return StagedFile(destination, std::move(staged), std::move(digest));
}

}  // namespace lumvex::downloader
