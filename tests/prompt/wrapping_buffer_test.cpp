#include "prompt/wrapping_buffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <vector>

namespace lumvex::prompt {
namespace {

// What reaches the terminal of `columns` columns when `pieces` are written
// one after another, each followed by a flush where `flushEach` says.
std::string wrapped(const std::vector<std::string>& pieces, std::optional<std::size_t> columns,
                    bool flushEach = false) {
  std::stringbuf terminal;
  {
    WrappingBuffer buffer(terminal, [columns] { return columns; });
    std::ostream out(&buffer);
    for (const std::string& piece : pieces) {
      out << piece;
      if (flushEach) out.flush();
    }
  }
  return terminal.str();
}

TEST(WrappingBuffer, BreaksLinesBetweenWordsAtTheWidth) {
  struct Case {
    std::string name;
    std::vector<std::string> pieces;
    std::size_t columns;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"a sentence one column too wide",
       {"Everything is up to date; nothing to update.\n"},
       40,
       "Everything is up to date; nothing to\nupdate.\n"},
      {"lines that fit pass unchanged", {"  a  b\n", "exactly ten\n"}, 11, "  a  b\nexactly ten\n"},
      {"colour sequences take no columns",
       {"\x1b[1mPackages (1)\x1b[0m \x1b[36mdownload\x1b[0m\n"},
       21,
       "\x1b[1mPackages (1)\x1b[0m \x1b[36mdownload\x1b[0m\n"},
      {"colour before a word moves with it",
       {"\x1b[1mPackages (1)\x1b[0m \x1b[36mdownload\x1b[0m\n"},
       20,
       "\x1b[1mPackages (1)\x1b[0m\n\x1b[36mdownload\x1b[0m\n"},
      {"a plan row broken before the column that does not fit",
       {"  Fa…PI  0.100.1+1.21  0.25 MiB  download\n"},
       40,
       "  Fa…PI  0.100.1+1.21  0.25 MiB\ndownload\n"},
      {"a word wider than the terminal is cut at its width",
       {"see https://example.org/a/very/long/path now\n"},
       12,
       "see\nhttps://exam\nple.org/a/ve\nry/long/path\nnow\n"},
      {"wide characters are not split across rows", {"ab 日本語\n"}, 5, "ab\n日本\n語\n"},
      {"blanks within the row are kept, past its end dropped", {"abc       \n"}, 6, "abc   \n"},
      {"a line drawn again in place starts the row again",
       {"\r  sodium  [====]  50%\x1b[K", "\r  sodium  [========] 100%\x1b[K\n"},
       26,
       "\r  sodium  [====]  50%\x1b[K\r  sodium  [========] 100%\x1b[K\n"},
      {"a cursor movement takes no columns", {"one two\n\x1b[2Athree four\n"}, 10, "one two\n\x1b[2Athree four\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapped(c.pieces, c.columns), c.shown) << c.name;
}

// A flush shows the words held back, so a question's label appears whole;
// text after it still breaks at the blank the label ended with.
TEST(WrappingBuffer, AFlushWritesWhatWasHeldBack) {
  std::stringbuf terminal;
  WrappingBuffer buffer(terminal, [] { return std::optional<std::size_t>(16); });
  std::ostream out(&buffer);
  out << "Proceed? [Y/n] " << std::flush;
  EXPECT_EQ(terminal.str(), "Proceed? [Y/n] ");
  out << "Canceled by user\n" << std::flush;
  EXPECT_EQ(terminal.str(), "Proceed? [Y/n] \nCanceled by user\n");
  // A piece of a word flushed on its own is cut, not broken, when the rest
  // no longer fits.
  EXPECT_EQ(wrapped({"0123456789", "abcdef", "ghij\n"}, 12, true), "0123456789ab\ncdefghij\n");
}

TEST(WrappingBuffer, WithoutAWidthEverythingPassesUnchanged) {
  const std::string text = "Everything is up to date; nothing to update.   \n\x1b[1mx\x1b[0m\rmore";
  EXPECT_EQ(wrapped({text}, std::nullopt), text);
  EXPECT_EQ(wrapped({text}, 0), text);
}

}  // namespace
}  // namespace lumvex::prompt
