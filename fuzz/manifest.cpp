// A manifest that loads encodes to text that loads again to the same record,
// and encoding that record gives the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/require.h"
#include "project/manifest.h"

using lumvex::fuzz::Require;
namespace project = lumvex::project;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto first = project::DecodeManifest(std::string(reinterpret_cast<const char*>(data), size), "lumvex.toml");
  if (!first) return 0;
  auto text = project::EncodeManifest(*first);
  Require(text.has_value(), "a loaded manifest encodes");
  auto second = project::DecodeManifest(*text, "lumvex.toml");
  Require(second.has_value(), "an encoded manifest loads");
  Require(*second == *first, "an encoded manifest loads to the same record");
  auto again = project::EncodeManifest(*second);
  Require(again.has_value() && *again == *text, "a reloaded manifest encodes to the same text");
  return 0;
}
