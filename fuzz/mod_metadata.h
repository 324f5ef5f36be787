#pragma once

// The property every metadata reader keeps: what it reads is a mod that
// names itself, or an error that says why not.

#include <string_view>

#include "fuzz/require.h"
#include "jarmeta/metadata_readers.h"

namespace lumvex::fuzz {

inline void RequireSound(const Result<jarmeta::EntryMetadata>& read, jarmeta::MetadataFormat format) {
  if (!read) {
    Require(!read.error().Message().empty(), "a refused entry says why");
    return;
  }
  for (const jarmeta::DeclaredMod& mod : read->mods) {
    Require(mod.format == format, "a mod has the format of its entry");
    Require(mod.bundledAt.empty(), "an entry's own mods are not bundled");
  }
}

}  // namespace lumvex::fuzz
