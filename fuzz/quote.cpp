// Any bytes quote to a text without control bytes that reads back to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/quote.h"
#include "fuzz/require.h"

using lumvex::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string quoted = lumvex::quote(text);
  for (const char c : quoted) {
    const auto byte = static_cast<unsigned char>(c);
    Require(byte >= 0x20 && byte != 0x7F, "a quoted text has no control bytes");
  }
  auto unquoted = lumvex::Unquote(quoted);
  Require(unquoted.has_value(), "a quoted text reads back");
  Require(*unquoted == text, "a quoted text reads back to the same bytes");
  return 0;
}
