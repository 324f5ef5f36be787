// The prompt's number parser accepts exactly the texts of one or more digits
// whose value is at most 255, and gives that value.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/require.h"
#include "prompt/prompt.h"

using lumvex::fuzz::Require;

namespace {

// The value of a text of digits, or nothing when it has another byte, is
// empty or is above 255.
std::optional<std::uint64_t> expectedValue(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Past 255 the value is out of range whatever follows.
    if (value <= 255) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > 255) return std::nullopt;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = lumvex::prompt::ParseSmallNumber(text);
  const auto expected = expectedValue(text);
  Require(parsed.has_value() == expected.has_value(), "a number parses iff it is 1+ digits of value <= 255");
  if (parsed) Require(*parsed == *expected, "a parsed number has the value of its digits");
  return 0;
}
