#pragma once

#include <algorithm>
#include <cstddef>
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

// Whether `text` is exactly `digits` hexadecimal digits of either case, as
// a digest of that length is written.
inline bool IsHexDigest(std::string_view text, std::size_t digits) {
  return text.size() == digits && std::ranges::all_of(text, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// Whether two hexadecimal digests are the same, whatever the case of their
// letters: the service, the lock and the cache may write them either way.
inline bool SameDigest(std::string_view a, std::string_view b) { return AsciiEqualFold(a, b); }

}  // namespace lumvex
