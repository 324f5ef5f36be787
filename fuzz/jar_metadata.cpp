// A whole jar: the zip's central directory, the metadata entries and the
// jars they bundle, read or refused without a crash; bundled mods come
// after the jar's own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/require.h"
#include "jarmeta/read_jar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto read = lumvex::jarmeta::ReadJarBytes(bytes, "fuzz.jar", "");
  if (!read) return 0;
  bool bundled = false;
  for (const auto& mod : read->mods) {
    lumvex::fuzz::Require(!bundled || !mod.bundledAt.empty(), "bundled mods follow the jar's own");
    bundled = bundled || !mod.bundledAt.empty();
  }
  return 0;
}
