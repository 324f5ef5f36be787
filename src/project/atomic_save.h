#pragma once

#include <filesystem>

#include "base/error.h"
#include "project/toml_writer.h"

namespace lumvex::project {

// Encodes `document` and replaces the file at `path` with it: a temporary
// ".lumvex-metadata-*" file in the same directory, mode 0644, written,
// flushed to stable storage, closed and renamed over `path`. On any failure
// the temporary file is removed and the file at `path` is left as it was.
Result<void> saveTOMLAtomic(const std::filesystem::path& path, const TomlTable& document);

}  // namespace lumvex::project
