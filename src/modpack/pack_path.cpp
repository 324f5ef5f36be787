/*
 * Applies the project's spelling rule to a pack's path, then refuses temporary names.
 */
#include "modpack/pack_path.h"

#include <fmt/format.h>

#include "base/quote.h"
#include "project/path_rule.h"

namespace lumvex::modpack {

Result<std::string> CheckPackPath(std::string_view path) {
  LUMVEX_TRY_ASSIGN(std::string cleaned, project::CheckPathSpelling(path, kPackOrigin));
  // Tests the cleaned path, but the error quotes the original.
  if (project::IsTemporaryFileName(cleaned)) {
    return Fail(fmt::format("unsafe path {} in {}: it names a temporary file of lumvex", quote(path), kPackOrigin));
  }
  return cleaned;
}

}  // namespace lumvex::modpack
