/*
 * Pins down how text is escaped for display and read back. The cases for quote run in both
 * directions, so the escaped form must return the exact input bytes, even those that are not valid
 * UTF-8. Printable escapes controls alike but adds no quotes, and Unquote also accepts forms that
 * quote does not produce here.
 */
#include "base/quote.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

struct QuoteCase {
  std::string input;
  std::string quoted;
};

TEST(Quote, Escapes) {
  const QuoteCase cases[] = {
      {"", R"("")"},
      {"sodium", R"("sodium")"},
      {"a \"b\" \\c", R"("a \"b\" \\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("\x00\x1b\x7f", 3), R"("\x00\x1b\x7f")"},
      {"\xff\xfe", R"("\xff\xfe")"},
      {"\xc3", R"("\xc3")"},               // truncated sequence
      {"\xc0\xaf", R"("\xc0\xaf")"},       // overlong
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // surrogate
      {"Café ✓ 日本", R"("Café ✓ 日本")"},
      {"\xc2\x85", R"("\u0085")"},         // C1 control
      {"a\u2028b\u2029", R"("a\u2028b\u2029")"},
      {"\ufeff", R"("\ufeff")"},
      {"\u00a0", R"("\u00a0")"},
      {"\U000F0000", R"("\U000f0000")"},
      {"😀", R"("😀")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote(c.input), c.quoted) << c.quoted;
    auto back = Unquote(c.quoted);
    ASSERT_TRUE(back.has_value()) << c.quoted;
    EXPECT_EQ(*back, c.input) << c.quoted;
  }
}

// Backslashes are not doubled, so this form cannot be reversed: a typed \n and an escaped line
// feed look the same.
TEST(Printable, EscapesControlsAndInvalidBytesWithoutQuoting) {
  const QuoteCase cases[] = {
      {"Sodium \"fast\" \\ Café ✓", "Sodium \"fast\" \\ Café ✓"},
      {"\x1b[2J\x1b]0;owned\a", R"(\x1b[2J\x1b]0;owned\a)"},
      {"a\r\nb\tc\x7f", R"(a\r\nb\tc\x7f)"},
      {"\xc2\x9b" "31m", R"(\u009b31m)"},  // C1 control sequence introducer
      {"\xff\xc3(", R"(\xff\xc3()"},
      {"a\u202eb", R"(a\u202eb)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.input), c.quoted) << c.quoted;
}

TEST(Unquote, AcceptsTomlEscapesAndRefusesBadSyntax) {
  // \101 is octal for 65, the letter A.
  EXPECT_EQ(Unquote(R"("a\u0026b\U0001F600\101")").value(), "a&b😀A");
  for (const char* bad : {"", "\"", "abc", "'abc'", R"("a"b")", R"("\q")", R"("\u12")", R"("\ud800")",
                          "\"a\nb\"", R"("\)"}) {
    EXPECT_FALSE(Unquote(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace lumvex
