// A dependency value that reads writes itself as text that reads back to the
// same entry. Inputs are what the manifest reader hands over: the text of one
// TOML value, which the TOML parser has already checked (valid UTF-8, known
// escapes only).
#include <toml++/toml.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/require.h"
#include "project/dependency.h"

using lumvex::fuzz::Require;
namespace project = lumvex::project;

namespace {

bool isOneTomlValue(std::string_view text) {
  try {
    return toml::parse("value = " + std::string(text)).size() == 1;
  } catch (const toml::parse_error&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!isOneTomlValue(text)) return 0;
  project::Dependency first;
  if (!first.UnmarshalTOML(text)) return 0;
  Require(first.Validate().has_value(), "a read dependency is valid");
  auto written = first.MarshalTOML();
  Require(written.has_value(), "a read dependency writes itself");
  Require(isOneTomlValue(*written), "a written dependency is one TOML value");
  project::Dependency second;
  Require(second.UnmarshalTOML(*written).has_value(), "a written dependency reads back");
  Require(second == first, "a written dependency reads back to the same entry");
  return 0;
}
