// Maven version ranges: parsed or refused, and a parsed range consistent
// with the version order.
#include <cstddef>
#include <cstdint>

#include "fuzz/version_ranges.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [range, probe] = lumvex::fuzz::RangeAndProbe(data, size);
  lumvex::fuzz::RequireConsistent(lumvex::jarmeta::ParseMavenRange(range), probe);
  return 0;
}
