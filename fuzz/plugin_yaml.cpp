// plugin.yml and paper-plugin.yml (the first byte chooses): read or
// refused, never a crash or an exception; a plugin read has its name.
#include <cstddef>
#include <cstdint>

#include "fuzz/mod_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool paper = (data[0] & 1) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto read = lumvex::jarmeta::ReadPluginYaml(text, paper);
  lumvex::fuzz::RequireSound(read, lumvex::jarmeta::MetadataFormat::Plugin);
  if (read) lumvex::fuzz::Require(read->mods.size() == 1 && !read->mods[0].id.empty(), "a plugin has its name");
  return 0;
}
