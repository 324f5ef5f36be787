#pragma once

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace lumvex::testing {

// The text of one answer recorded from the live service (tests/support/live_samples/).
inline std::string LiveSample(const std::string& name) {
  return ReadFile(std::filesystem::path(LUMVEX_LIVE_SAMPLES_DIR) / name);
}

}  // namespace lumvex::testing
