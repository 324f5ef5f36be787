#include "base/quote.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "base/utf8.h"

namespace lumvex {
namespace {

// Ranges of code points that are not printable beyond the C0/C1 controls:
// spaces other than U+0020, format characters, line and paragraph separators,
// private use areas and noncharacters.
constexpr std::array<std::pair<char32_t, char32_t>, 27> kUnprintable{{
    {0x00A0, 0x00A0},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x1680, 0x1680},   {0x180E, 0x180E},
    {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x2064},   {0x2066, 0x206F},
    {0x3000, 0x3000},   {0xD800, 0xF8FF},   {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},   {0xFFFE, 0xFFFF},   {0x110BD, 0x110BD}, {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xF0000, 0x10FFFF}, {0x1FFFE, 0x1FFFF},
    {0x2FFFE, 0x2FFFF}, {0x3FFFE, 0x3FFFF}, {0xEFFFE, 0xEFFFF},
}};

// The control characters quote() writes, and Unquote() reads, as a letter
// after a backslash.
constexpr std::array<std::pair<char, char>, 7> kLetterEscapes{
    {{'\a', 'a'}, {'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}, {'\v', 'v'}}};

// Takes either case; -1 marks a character that is no hex digit, which Unquote turns into a
// failure.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Decides by exclusion: whatever is neither a control nor in the table counts as printable. The
// table is not in ascending order, so it is scanned and cannot be bisected.
bool IsPrintable(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
  for (const auto& [first, last] : kUnprintable) {
    if (cp >= first && cp <= last) return false;
  }
  return true;
}

namespace {

// Appends the escape of a code point that does not print as itself.
void appendEscape(std::string& out, char32_t codePoint) {
  const auto letter = std::ranges::find(kLetterEscapes, codePoint, &std::pair<char, char>::first);
  if (letter != kLetterEscapes.end()) {
    out += '\\';
    out += letter->second;
    return;
  }
  if (codePoint < 0x80) {
    out += fmt::format("\\x{:02x}", static_cast<unsigned>(codePoint));
  } else if (codePoint < 0x10000) {
    out += fmt::format("\\u{:04x}", static_cast<unsigned>(codePoint));
  } else {
    out += fmt::format("\\U{:08x}", static_cast<unsigned>(codePoint));
  }
}

// `text` with every invalid byte as \xHH and every code point that does not
// print as itself escaped; `quoted` also escapes `"` and `\`.
std::string escape(std::string_view text, bool quoted) {
  std::string out;
  // The two extra bytes leave room for the quotes that quote() adds.
  out.reserve(text.size() + 2);
  while (!text.empty()) {
    const utf8::Rune rune = utf8::Decode(text);
    const std::string_view raw = text.substr(0, rune.size);
    text.remove_prefix(rune.size);
    if (!rune.valid) {
      // Going through unsigned char, byte 0xFF prints as \xff even where char is signed.
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(raw[0]));
    } else if (quoted && (rune.value == '"' || rune.value == '\\')) {
      out += '\\';
      out += raw;
    } else if (IsPrintable(rune.value)) {
      out += raw;
    } else {
      appendEscape(out, rune.value);
    }
  }
  return out;
}

}  // namespace

std::string quote(std::string_view text) { return '"' + escape(text, true) + '"'; }

std::string Printable(std::string_view text) { return escape(text, false); }

std::string PrintablePath(std::string_view path) {
  constexpr auto kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
  std::string shown = Printable(path);
  // Printable keeps a backslash as it is and its escapes contain no '/', so this changes the
  // path's own separators alone. Where the separator is '/' it does nothing.
  std::replace(shown.begin(), shown.end(), '/', kSeparator);
  return shown;
}

Result<std::string> Unquote(std::string_view quoted) {
  const auto invalid = [] { return Fail("invalid syntax"); };
  // The size check rejects a lone quote mark, which would otherwise count as both the front and
  // the back.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return invalid();
  std::string_view body = quoted.substr(1, quoted.size() - 2);
  std::string out;
  out.reserve(body.size());
  while (!body.empty()) {
    const char c = body.front();
    if (c == '"' || c == '\n') return invalid();
    if (c != '\\') {
      out += c;
      body.remove_prefix(1);
      continue;
    }
    if (body.size() < 2) return invalid();
    const char kind = body[1];
    body.remove_prefix(2);
    if (kind == '\\' || kind == '"') {
      out += kind;
      continue;
    }
    const auto letter = std::ranges::find(kLetterEscapes, kind, &std::pair<char, char>::second);
    if (letter != kLetterEscapes.end()) {
      out += letter->first;
      continue;
    }
    // Octal takes exactly three digits, the first already in kind: \101 goes 1, then 8, then 65,
    // which is 'A'.
    if (kind >= '0' && kind <= '7') {
      if (body.size() < 2) return invalid();
      unsigned value = static_cast<unsigned>(kind - '0');
      for (int i = 0; i < 2; ++i) {
        if (body[i] < '0' || body[i] > '7') return invalid();
        value = value * 8 + static_cast<unsigned>(body[i] - '0');
      }
      // Three octal digits reach 511 (\777), but a byte ends at 255 (\377).
      if (value > 255) return invalid();
      out += static_cast<char>(value);
      body.remove_prefix(2);
      continue;
    }
    std::size_t digits = 0;
    if (kind == 'x') digits = 2;
    if (kind == 'u') digits = 4;
    if (kind == 'U') digits = 8;
    // Zero digits means the letter after the backslash is no known escape.
    if (digits == 0 || body.size() < digits) return invalid();
    char32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      const int h = hexValue(body[i]);
      if (h < 0) return invalid();
      value = value * 16 + static_cast<char32_t>(h);
    }
    body.remove_prefix(digits);
    if (kind == 'x') {
      out += static_cast<char>(value);
    } else {
      // Surrogates and values above 0x10FFFF have no UTF-8 encoding. Eight hex digits just fill 32
      // bits, so value cannot have wrapped before this test.
      if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return invalid();
      utf8::Append(out, value);
    }
  }
  return out;
}

}  // namespace lumvex
