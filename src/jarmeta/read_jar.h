#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "jarmeta/mod_metadata.h"

namespace lumvex::jarmeta {

// What the jar at `path` declares for the loader `platform` (the project's:
// "fabric", "quilt", "forge", "neoforge", "paper", ...; for another or none,
// whatever metadata it holds): the mods of the first metadata entry that
// loader reads, then, depth first, those of the jars it bundles. A file
// that is no zip archive declares nothing. Fails when the archive or its
// metadata cannot be read.
Result<JarMetadata> ReadJarMetadata(const std::filesystem::path& path, std::string_view platform);

// The same for a jar held in memory; `name` names it in errors.
Result<JarMetadata> ReadJarBytes(std::string_view bytes, const std::string& name, std::string_view platform);

}  // namespace lumvex::jarmeta
