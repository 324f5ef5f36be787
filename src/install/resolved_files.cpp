/*
 * Digests the manifest and lock texts so that a later run can tell whether either has changed
 * since the two were resolved together.
 */
#include "install/resolved_files.h"

#include <string>

#include "downloader/sha512.h"
#include "project/toml_reader.h"

namespace lumvex::install {
namespace {

std::string sha512Of(std::string_view text) {
  downloader::SHA512Hasher hasher;
  hasher.Update(text);
  return hasher.HexDigest();
}

}  // namespace

project::ResolvedFiles ResolvedFilesOf(std::string_view manifestText, std::string_view lockText) {
  return {.ManifestSHA512 = sha512Of(manifestText), .LockSHA512 = sha512Of(lockText)};
}

bool LockResolvesManifest(const LoadedProject& loaded) {
  const project::ResolvedFiles& recorded = loaded.record.record.Resolved;
  // Without a recorded digest or either text there is nothing to compare, so the answer is no.
  if (recorded.ManifestSHA512.empty() || !loaded.manifest.Source || !loaded.lock.text) return false;
  return ResolvedFilesOf(loaded.manifest.Source->Text(), *loaded.lock.text) == recorded;
}

}  // namespace lumvex::install
