#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex {

// The `%q` form of a text: double quotes around it, with backslash escapes
// for `"` and `\`, \a \b \f \n \r \t \v, other control bytes and invalid
// UTF-8 as \xHH, code points that are not printable as \uHHHH or
// \UHHHHHHHH. Printable Unicode is kept as it is.
std::string quote(std::string_view text);

// A text from outside shown on the console: escaped like quote(), so it
// cannot carry terminal control sequences, but without the quotes and
// with `"` and `\` kept as they are.
std::string Printable(std::string_view text);

// A project path ("mods/a.jar", as lumvex keeps it on every platform) shown
// on the console: Printable(), with the platform's separator ("mods\a.jar"
// on Windows).
std::string PrintablePath(std::string_view path);

// Reads back a double-quoted text with backslash escapes: the escapes of
// quote(), plus octal \ooo. Fails on anything else.
Result<std::string> Unquote(std::string_view quoted);

// Whether a code point prints as itself in quote(): letters, marks, numbers,
// punctuation, symbols and the ASCII space; not controls, format characters,
// separators other than U+0020, private use or noncharacters.
bool IsPrintable(char32_t codePoint);

}  // namespace lumvex
