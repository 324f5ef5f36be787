/*
 * Holds the UTF-8 helpers to tables of bytes and expected results. Decode reads one code point
 * from the front of a text, or gives back a single byte marked invalid; what Append writes is read
 * back through it. Length and TrimSpace are held to the same view of malformed text: each bad byte
 * counts as one, and none is dropped, replaced or taken for a blank.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvex::utf8 {
namespace {

TEST(Utf8, DecodesOneCodePointOrOneInvalidByte) {
  struct Case {
    std::string text;
    char32_t value;
    std::size_t size;
    bool valid;
  };
  // A malformed start gives size 1 and the value of its first byte, however many bytes follow, so
  // a caller stepping by size can try again at the very next byte. Only the front is read: the
  // second text has five bytes, and the result covers the two of its first letter.
  const Case cases[] = {
      {"A", 0x41, 1, true},
      {"\u00e9t\u00e9", 0xE9, 2, true},
      {"\u20ac", 0x20AC, 3, true},
      {"\U0001F600", 0x1F600, 4, true},
      {"\U0010FFFF", 0x10FFFF, 4, true},
      {"\x80", 0x80, 1, false},              // a continuation byte alone
      {"\xC0\xAF", 0xC0, 1, false},          // overlong "/"
      {"\xE0\x80\xAF", 0xE0, 1, false},      // overlong in three bytes
      {"\xF0\x80\x80\xAF", 0xF0, 1, false},  // overlong in four bytes
      {"\xED\xA0\x80", 0xED, 1, false},      // a surrogate
      {"\xF4\x90\x80\x80", 0xF4, 1, false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0xF5, 1, false},
      {"\xE2\x82", 0xE2, 1, false},  // cut short
      {"\xC3(", 0xC3, 1, false},     // no continuation
      {"\xFF", 0xFF, 1, false},
  };
  for (const Case& c : cases) {
    const Rune rune = Decode(c.text);
    EXPECT_EQ(rune.value, c.value) << c.text;
    EXPECT_EQ(rune.size, c.size) << c.text;
    EXPECT_EQ(rune.valid, c.valid) << c.text;
  }
}

TEST(Utf8, AppendWritesWhatDecodeReads) {
  // The values lie where the encoded length changes: 0x7F is the last of one byte, 0x80 and 0x7FF
  // bound two, 0x800 starts three and 0x10000 starts four.
  const std::pair<char32_t, std::string> cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [codePoint, bytes] : cases) {
    // The "x" put in first shows that Append adds to the string and keeps what it holds.
    std::string out = "x";
    Append(out, codePoint);
    EXPECT_EQ(out, "x" + bytes) << static_cast<unsigned>(codePoint);
    const Rune back = Decode(bytes);
    EXPECT_TRUE(back.valid && back.value == codePoint && back.size == bytes.size()) << static_cast<unsigned>(codePoint);
  }
}

TEST(Utf8, LengthCountsCodePointsAndInvalidBytes) {
  // In the last case each byte of the cut-off character counts, and the "a" after it too: 2 + 1 =
  // 3. Its literal is split because a hex escape takes every hex digit that follows, so "\x82a"
  // would be read as one escape.
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 0},
      {"abc", 3},
      {"h\u00e9llo", 5},
      {"\U0001F600a", 2},
      {"\xFF\xFE", 2},
      {"\xE2\x82"
       "a",
       3},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(Length(text), length) << text;
}

TEST(Utf8, WhiteSpaceIsUnicodesProperty) {
  for (const char32_t space : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x2028,
                               0x2029, 0x202F, 0x205F, 0x3000}) {
    // The cast prints the number on failure; C++20 narrow streams do not accept a char32_t.
    EXPECT_TRUE(IsWhiteSpace(space)) << static_cast<unsigned>(space);
  }
  // Zero-width and format characters look blank but are not white space.
  for (const char32_t other : {0x00, 0x08, 0x0E, 0x1F, 0x41, 0x180E, 0x200B, 0x200D, 0x2060, 0xFEFF, 0x3001}) {
    EXPECT_FALSE(IsWhiteSpace(other)) << static_cast<unsigned>(other);
  }
}

TEST(Utf8, TrimSpaceTakesWhiteSpaceOffBothEndsOnly) {
  // Trimming goes by whole characters, not bytes: U+00A0 is encoded as C2 A0, so a lone A0 at
  // either end has to stay.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"  a b  ", "a b"},
      {"\u3000Sodium\u00a0", "Sodium"},
      {"\u2028\tx\u2029\u205f", "x"},
      {"caf\u00e9 ", "caf\u00e9"},
      {"\u200bx\u200b", "\u200bx\u200b"},  // zero width space stays
      {"\xA0x\xA0", "\xA0x\xA0"},          // a lone byte of U+00A0 is not U+00A0
      {" x\xC2", "x\xC2"},                 // a cut-off character stays as it is
      {"\xE2\x80 ", "\xE2\x80"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(TrimSpace(text), trimmed) << text;
}

// Where a file format knows only ASCII blanks, other white space is text.
TEST(Utf8, TrimSpaceOfAsciiKeepsOtherWhiteSpace) {
  // The first character that the predicate refuses ends the trimming on its side: in the third
  // case the blank after U+2028 is kept, although it is an ASCII one.
  const std::pair<std::string, std::string> cases[] = {
      {" \t\n\v\f\r'x' \r\n", "'x'"},
      {"\u00a0'x'\u3000", "\u00a0'x'\u3000"},
      {" \u2028 x \u0085 ", "\u2028 x \u0085"},
      {" \xFF ", "\xFF"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(TrimSpace(text, IsAsciiSpace), trimmed) << text;
}

}  // namespace
}  // namespace lumvex::utf8
