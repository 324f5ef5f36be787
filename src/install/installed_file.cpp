/*
 * Classifies what lies at a package's path, testing the kind of entry first so that a digest is
 * computed for regular files only.
 */
#include "install/installed_file.h"

#include "base/files.h"
#include "downloader/sha512.h"

namespace lumvex::install {

Result<FileState> InspectInstalledFile(const std::string& path, std::string_view sha512) {
  LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(path));
  if (kind == EntryKind::Missing) return FileState::Missing;
  if (kind != EntryKind::RegularFile) return FileState::NotAFile;
  if (sha512.empty()) return FileState::Intact;
  // A file that cannot be read gives an error here, not FileState::Changed.
  LUMVEX_TRY_ASSIGN(const bool matches, downloader::MatchesSHA512(path, sha512));
  return matches ? FileState::Intact : FileState::Changed;
}

}  // namespace lumvex::install
