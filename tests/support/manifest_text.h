#pragma once

#include <string>
#include <string_view>

namespace lumvex::testing {

// The [project] table of a test's lumvex.toml; a field left empty is not written.
struct ManifestFields {
  std::string name = "Pack";
  std::string minecraft = "1.21.1";
  std::string platform = "fabric";
  std::string platformVersion;
  std::string side;
};

// lumvex.toml as the program lays it out, with `dependencies` as the body
// of a [dependencies] table (none when empty).
inline std::string ManifestText(const ManifestFields& fields, std::string_view dependencies = "") {
  std::string text = "version = 1\n\n[project]\n";
  const auto line = [&text](std::string_view key, const std::string& value) {
    if (!value.empty()) text.append(key).append(" = '").append(value).append("'\n");
  };
  line("name", fields.name);
  line("minecraft", fields.minecraft);
  line("platform", fields.platform);
  line("platform_version", fields.platformVersion);
  line("side", fields.side);
  if (!dependencies.empty()) text.append("\n[dependencies]\n").append(dependencies);
  return text;
}

}  // namespace lumvex::testing
