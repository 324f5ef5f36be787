// fabric.mod.json as a jar may hold it: read or refused, never a crash,
// and exactly one mod when read.
#include <cstddef>
#include <cstdint>

#include "fuzz/mod_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = lumvex::jarmeta::ReadFabricModJson(text);
  lumvex::fuzz::RequireSound(read, lumvex::jarmeta::MetadataFormat::Fabric);
  if (read) lumvex::fuzz::Require(read->mods.size() == 1, "fabric.mod.json declares one mod");
  return 0;
}
