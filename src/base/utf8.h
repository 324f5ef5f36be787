#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumvex::utf8 {

// One decoded code point, or an invalid byte (valid == false, size 1).
struct Rune {
  char32_t value = 0;
  std::size_t size = 0;
  bool valid = false;
};

// Decodes the code point at the start of `text` (which must not be empty).
// Overlong forms, surrogates and values above U+10FFFF are invalid.
Rune Decode(std::string_view text);

void Append(std::string& out, char32_t codePoint);

// Number of code points, counting each invalid byte as one.
std::size_t Length(std::string_view text);

// Whether a code point has Unicode's White_Space property: the ASCII
// blanks and line ends, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000.
bool IsWhiteSpace(char32_t codePoint);

// Whether a code point is ASCII white space: space, tab, line feed,
// vertical tab, form feed or carriage return. File formats such as TOML
// know only these.
bool IsAsciiSpace(char32_t codePoint);

// `text` without the code points `isSpace` holds for at either end.
std::string_view TrimSpace(std::string_view text, bool (*isSpace)(char32_t) = IsWhiteSpace);

}  // namespace lumvex::utf8
