#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace lumvex::testing {

// An empty download cache of its own for lumvex, run in process or as the
// built binary, while the object lives: as another machine would have. The
// previous one is in use again afterwards.
class FreshCache {
 public:
  FreshCache() {
    if (const char* previous = std::getenv(kVariable)) previous_ = previous;
    set(dir_.Path().string());
  }
  ~FreshCache() { set(previous_.value_or("")); }
  FreshCache(const FreshCache&) = delete;
  FreshCache& operator=(const FreshCache&) = delete;

  const std::filesystem::path& Path() const { return dir_.Path(); }

 private:
  static constexpr const char* kVariable = "LUMVEX_CACHE_DIR";

  static void set(const std::string& value) {
#ifdef _WIN32
    _putenv_s(kVariable, value.c_str());
#else
    setenv(kVariable, value.c_str(), 1);
#endif
  }

  TempDir dir_;
  std::optional<std::string> previous_;
};

}  // namespace lumvex::testing
