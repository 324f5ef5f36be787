#include "base/display_width.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvex {
namespace {

TEST(DisplayWidth, CountsTheColumnsATerminalGives) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 0},
      {"Sodium 0.6.0", 12},
      {"\u65e5\u672c", 4},        // CJK ideographs
      {"\ud55c\uae00", 4},        // Hangul syllables
      {"\uff21\uff22", 4},        // full-width Latin
      {"\U0001F600!", 3},         // an emoji
      {"e\u0301", 1},             // a combining accent adds nothing
      {"a\u200bb", 2},            // zero width space
      {"\u00bd \u00e9", 3},       // narrow non-ASCII
      {"\xFF\xC3", 2},            // each invalid byte takes one
      {"\u30b5\u30fc\u30d0", 6},  // katakana
  };
  for (const auto& [text, width] : cases) EXPECT_EQ(DisplayWidth(text), width) << text;
}

TEST(DisplayWidth, LeadingColumnsCutsBetweenCharacters) {
  struct Case {
    std::string text;
    std::size_t columns;
    std::string lead;
  };
  const Case cases[] = {
      {"abcdef", 3, "abc"},
      {"abc", 10, "abc"},
      {"abc", 0, ""},
      {"\u65e5\u672c\u8a9e", 3, "\u65e5"},  // half a wide character is not shown
      {"\u65e5\u672c\u8a9e", 4, "\u65e5\u672c"},
      {"e\u0301x", 1, "e\u0301"},  // the accent stays with its letter
      {"\xFF\xFE\xFD", 2, "\xFF\xFE"},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingColumns(c.text, c.columns), c.lead) << c.text << " " << c.columns;
}

TEST(DisplayWidth, ShortenMiddleKeepsBothEndsAroundAnEllipsis) {
  struct Case {
    std::string text;
    std::size_t columns;
    std::string shown;
  };
  const Case cases[] = {
      {"abcdef", 6, "abcdef"},
      {"abcdefgh", 5, "ab\u2026gh"},
      {"abcdefgh", 6, "abc\u2026gh"},
      {"abcd", 1, "\u2026"},
      {"abcd", 0, ""},
      // Wide characters: as wide as asked, or one less where one does not fit.
      {"\u65e5\u672c\u8a9e\u3067\u3059", 5, "\u65e5\u2026\u3059"},
      {"\u65e5\u672c\u8a9e\u3067\u3059", 6, "\u65e5\u2026\u3059"},
      {"\u65e5\u672c\u8a9e\u3067\u3059", 7, "\u65e5\u2026\u3067\u3059"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortenMiddle(c.text, c.columns), c.shown) << c.text << " " << c.columns;
    EXPECT_LE(DisplayWidth(ShortenMiddle(c.text, c.columns)), c.columns) << c.text << " " << c.columns;
  }
}

TEST(DisplayWidth, WrapWordsBreaksAtBlanksByColumns) {
  struct Case {
    std::string text;
    std::size_t columns;
    std::string wrapped;
  };
  const Case cases[] = {
      {"one two three", 7, "one two\nthree\n"},
      {"one two three", 80, "one two three\n"},
      {"a verylongword b", 4, "a\nverylongword\nb\n"},
      {"  a   b ", 10, "a b\n"},
      {"\u65e5\u672c \u8a9e", 4, "\u65e5\u672c\n\u8a9e\n"},
      {"", 5, "\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapWords(c.text, c.columns), c.wrapped) << c.text << " " << c.columns;
}

}  // namespace
}  // namespace lumvex
