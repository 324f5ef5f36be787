#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace lumvex::fuzz {

// Stops the run when a property does not hold, so libFuzzer keeps the input
// as a crash artifact. The message says which property failed.
inline void Require(bool holds, std::string_view property) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %.*s\n", static_cast<int>(property.size()), property.data());
  std::abort();
}

}  // namespace lumvex::fuzz
