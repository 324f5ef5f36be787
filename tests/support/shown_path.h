#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

namespace lumvex::testing {

// A project path ("mods/a.jar") as lumvex shows it on the platform the
// tests run on: "mods\a.jar" on Windows.
inline std::string ShownPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', static_cast<char>(std::filesystem::path::preferred_separator));
  return path;
}

}  // namespace lumvex::testing
