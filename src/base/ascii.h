#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace lumvex {

// Equality ignoring the case of ASCII letters, as JSON member and HTTP
// header names are compared.
inline bool AsciiEqualFold(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

// The text with its ASCII letters in lower case, as hexadecimal digests and
// URL schemes and hosts are compared.
inline std::string AsciiLower(std::string_view text) {
  std::string lowered(text);
  std::ranges::transform(lowered, lowered.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lowered;
}

}  // namespace lumvex
