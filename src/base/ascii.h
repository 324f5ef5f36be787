#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace lumvex {

inline char AsciiLowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equality ignoring the case of ASCII letters, as JSON member and HTTP
// header names are compared.
inline bool AsciiEqualFold(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return AsciiLowerChar(x) == AsciiLowerChar(y); });
}

// The text with its ASCII letters in lower case, as hexadecimal digests and
// URL schemes and hosts are compared.
inline std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), AsciiLowerChar);
  return lower;
}

}  // namespace lumvex
