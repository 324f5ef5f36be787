// META-INF/mods.toml: read or refused, never a crash; every mod read has
// its modId, and so has every dependency.
#include <cstddef>
#include <cstdint>

#include "fuzz/mod_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = lumvex::jarmeta::ReadForgeModsToml(text, lumvex::jarmeta::MetadataFormat::Forge);
  lumvex::fuzz::RequireSound(read, lumvex::jarmeta::MetadataFormat::Forge);
  if (!read) return 0;
  for (const auto& mod : read->mods) {
    lumvex::fuzz::Require(!mod.id.empty(), "a Forge mod has its modId");
    for (const auto& dependency : mod.depends)
      lumvex::fuzz::Require(!dependency.id.empty(), "a dependency names a mod");
  }
  return 0;
}
