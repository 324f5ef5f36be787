#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/file_descriptor.h"

namespace lumvex::jarmeta {

// One entry of a zip archive as its central directory describes it.
struct ZipEntry {
  std::string name;
  enum class Kind { File, Directory, Other } kind = Kind::File;
  std::optional<std::int64_t> size;  // the size it claims to unpack to
};

// Reads a zip archive through libarchive, entry by entry, from an open
// file or from bytes in memory; only the zip format is accepted. A file is
// read from its start, so one descriptor can be read several times.
class ZipReader {
 public:
  // `name` names the archive in errors.
  static Result<ZipReader> Open(const FileDescriptor& file, std::filesystem::path name);
  // An archive held in memory (a jar bundled in another); `bytes` must
  // outlive the reader.
  static Result<ZipReader> OpenBytes(std::string_view bytes, std::filesystem::path name);
  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  // The next entry; none after the last.
  Result<std::optional<ZipEntry>> Next();
  // Unpacks the current entry, handing its bytes to `sink` piece by piece;
  // fails once more than `limit` bytes come out, whatever the entry claims.
  Result<void> Read(std::int64_t limit, const std::function<Result<void>(std::string_view)>& sink);

 private:
  struct State;
  explicit ZipReader(std::unique_ptr<State> state);
  Error failure(std::string_view what) const;

  std::unique_ptr<State> state_;
};

}  // namespace lumvex::jarmeta
