// A pack index that decodes encodes to text that decodes to the same
// record, and every path it holds that passes the path check stays inside
// the project.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/require.h"
#include "modpack/index.h"
#include "modpack/pack_path.h"

using lumvex::fuzz::Require;
namespace modpack = lumvex::modpack;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto first = modpack::DecodeIndex(std::string_view(reinterpret_cast<const char*>(data), size), "index");
  if (!first) return 0;
  auto second = modpack::DecodeIndex(modpack::EncodeIndex(*first), "index");
  Require(second.has_value(), "an encoded index decodes");
  Require(*second == *first, "an encoded index decodes to the same record");
  for (const modpack::PackFile& file : first->files) {
    auto path = modpack::CheckPackPath(file.path);
    if (!path) continue;
    Require(!path->starts_with('/') && !path->starts_with("../") && *path != ".." &&
                path->find("/../") == std::string::npos && !path->ends_with("/.."),
            "a checked path stays inside the project");
  }
  return 0;
}
