#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "base/error.h"
#include "base/temp_file.h"

namespace lumvex::modpack {

// A zip archive written entry by entry into a temporary file, through
// libarchive; the caller commits the file once Finish() succeeded. Every
// entry gets the same modification time, so the same content gives the
// same bytes.
class ZipWriter {
 public:
  explicit ZipWriter(TempFile& file);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // An entry holding `bytes`.
  Result<void> Add(std::string_view name, std::string_view bytes);
  // An entry holding the content of the regular file `source`.
  Result<void> AddFile(std::string_view name, const std::filesystem::path& source);
  // Writes the central directory.
  Result<void> Finish();

 private:
  struct State;
  Result<void> startEntry(std::string_view name, std::int64_t size);
  Result<void> writeData(std::string_view bytes);
  Error failure(std::string_view what);

  std::unique_ptr<State> state_;
};

}  // namespace lumvex::modpack
