// A lock file that loads encodes to text that loads again to the same
// record, and encoding that record gives the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/require.h"
#include "project/lock.h"

using lumvex::fuzz::Require;
namespace project = lumvex::project;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto first = project::DecodeLock(std::string(reinterpret_cast<const char*>(data), size), "lumvex.lock");
  if (!first) return 0;
  auto text = project::EncodeLock(*first);
  Require(text.has_value(), "a loaded lock encodes");
  auto second = project::DecodeLock(*text, "lumvex.lock");
  Require(second.has_value(), "an encoded lock loads");
  Require(*second == *first, "an encoded lock loads to the same record");
  auto again = project::EncodeLock(*second);
  Require(again.has_value() && *again == *text, "a reloaded lock encodes to the same text");
  return 0;
}
