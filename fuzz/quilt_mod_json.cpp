// quilt.mod.json: read or refused, never a crash, and one mod when read.
#include <cstddef>
#include <cstdint>

#include "fuzz/mod_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = lumvex::jarmeta::ReadQuiltModJson(text);
  lumvex::fuzz::RequireSound(read, lumvex::jarmeta::MetadataFormat::Quilt);
  if (read) lumvex::fuzz::Require(read->mods.size() == 1, "quilt.mod.json declares one mod");
  return 0;
}
