/*
 * Drives the question functions with scripted input and compares both the value returned and the
 * exact text printed. Input is taken line by line, trimmed and checked for control characters, and
 * then read as text, a number or a yes or no. What happens to a bad answer depends on whether the
 * console counts as a terminal, and what end of input means depends on the question. Since input
 * is consumed in order, a test with several questions on one console relies on their sequence.
 */
#include "prompt/prompt.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lumvex::prompt {
namespace {

// A console over string streams with the given input; `atTerminal` makes
// it one a person answers at a terminal.
struct FakeConsole {
  explicit FakeConsole(std::string input, bool atTerminal = false)
      : in(std::move(input)), console(in, out, err, nullptr, nullptr, atTerminal) {}
  // The streams stand before console because members are constructed in declaration order, and the
  // constructor of console is given all three.
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  Console console;
};

TEST(LineReader, SplitsLinesAndDropsCarriageReturns) {
  std::istringstream in("one\r\ntwo\n\nlast");
  LineReader reader(in);
  std::vector<std::string> lines;
  while (true) {
    // The outer result carries a read error and the inner optional is empty at the end of input.
    // An empty line is therefore a value, not the end, and a last line without a newline still
    // counts.
    auto line = reader.ReadLine();
    ASSERT_TRUE(line.has_value());
    if (!*line) break;
    lines.push_back(**line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "last"}));
  EXPECT_TRUE(reader.Exhausted());
}

TEST(LineReader, LimitsLineLength) {
  // With its newline this line comes to exactly kMaxLine bytes and has to be accepted. The
  // 70000-byte line after it fails once and is skipped to its end, so the following read gives
  // next and not the remainder of the long line.
  std::string exact(LineReader::kMaxLine - 1, 'a');
  std::istringstream in(exact + "\n" + std::string(70000, 'b') + "\nnext\n");
  LineReader reader(in);
  EXPECT_EQ(reader.ReadLine().value().value(), exact);
  auto tooLong = reader.ReadLine();
  ASSERT_FALSE(tooLong.has_value());
  EXPECT_EQ(tooLong.error().Message(), "input line too long: more than 65536 bytes");
  EXPECT_EQ(reader.ReadLine().value().value(), "next");
}

TEST(String, PrintsLabelAndTrimsAnswer) {
  FakeConsole c("  My Pack  \r\n");
  EXPECT_EQ(String(c.console, "Enter project name: ").value(), "My Pack");
  EXPECT_EQ(c.out.str(), "Enter project name: ");
  EXPECT_EQ(String(c.console, "again: ").value(), "");  // end of input is no error
}

TEST(String, TrimsUnicodeWhiteSpace) {
  struct Case {
    std::string line;
    std::string answer;
  };
  // Line and paragraph separators and U+0085 are trimmed like blanks. The zero width space U+200B
  // is not white space in Unicode, so it stays even at the ends.
  const Case cases[] = {
      {"\u00a0My Pack\u3000", "My Pack"},
      {"\t\u2003\u205f 1.21 \u00a0\u202f", "1.21"},
      {"\u2028\u2029\u0085\u1680", ""},
      // Inside the answer, and other spaces, stay.
      {"My\u00a0Pack", "My\u00a0Pack"},
      {"\u200bzero width\u200b", "\u200bzero width\u200b"},
      {"caf\u00e9", "caf\u00e9"},
  };
  for (const Case& c : cases) {
    FakeConsole fake(c.line + "\n");
    EXPECT_EQ(String(fake.console, "q: ").value(), c.answer) << c.line;
  }
}

// An arrow key at a terminal puts ESC [ D into the line.
TEST(String, AnswersWithControlCharactersAreAskedAgain) {
  // The first three lines are refused for an escape, a tab and U+0085 inside the answer; at its
  // ends the last two would just be trimmed away. The question is repeated although this console
  // is no terminal, and the fourth line is trimmed as usual.
  FakeConsole c("1.21\x1b[D\x1b[DX\nMy\tPack\nA\u0085B\n  1.21.1 \n");
  EXPECT_EQ(String(c.console, "Enter Minecraft version: ").value(), "1.21.1");
  const std::string notice = std::string(kControlNotice) + "\n";
  EXPECT_EQ(c.out.str(), "Enter Minecraft version: " + notice + "Enter Minecraft version: " + notice +
                             "Enter Minecraft version: " + notice + "Enter Minecraft version: ");

  // End of input after a refused answer ends as always.
  FakeConsole ended("\x7f\n");
  EXPECT_EQ(String(ended.console, "q: ").value(), "");
  EXPECT_EQ(ended.out.str(), "q: " + notice + "q: ");

  // The number and yes/no questions ask through String.
  FakeConsole number("\x1b[A\n7\n");
  EXPECT_EQ(Uint8(number.console, "Select item: ").value(), 7);
}

TEST(String, LineTooLongIsAnError) {
  FakeConsole c(std::string(70000, 'x') + "\n");
  EXPECT_FALSE(String(c.console, "q: ").has_value());
}

TEST(Uint64, ParsesSmallNumbers) {
  struct Case {
    std::string answer;
    std::uint64_t value;
    std::string error;
  };
  // Leading zeros are read as decimal, so 007 is 7. Signs, inner blanks and an empty answer are
  // syntax errors, while a well-formed number too large to hold is reported as out of range.
  const Case cases[] = {
      {"7", 7, ""},
      {"007", 7, ""},
      {"0", 0, ""},
      {"255", 255, ""},
      {"256", 0, R"(parse number "256": value out of range)"},
      {"99999999999999999999999", 0, R"(parse number "99999999999999999999999": value out of range)"},
      {"", 0, R"(parse number "": invalid syntax)"},
      {"-1", 0, R"(parse number "-1": invalid syntax)"},
      {"+3", 0, R"(parse number "+3": invalid syntax)"},
      {"1 2", 0, R"(parse number "1 2": invalid syntax)"},
      {"abc", 0, R"(parse number "abc": invalid syntax)"},
  };
  for (const auto& c : cases) {
    FakeConsole fake(c.answer + "\n");
    auto result = Uint64(fake.console, "n: ");
    if (c.error.empty()) {
      ASSERT_TRUE(result.has_value()) << c.answer;
      EXPECT_EQ(*result, c.value) << c.answer;
    } else {
      ASSERT_FALSE(result.has_value()) << c.answer;
      EXPECT_EQ(result.error().Message(), c.error);
    }
  }
}

TEST(Uint64, EndOfInputIsInvalidSyntax) {
  FakeConsole c("");
  EXPECT_EQ(Uint8(c.console, "Select item: ").error().Message(), R"(parse number "": invalid syntax)");
}

TEST(YesNo, Answers) {
  struct Case {
    std::string input;
    bool defaultYes;
    bool expected;
  };
  // An empty line and the end of input both take the default, as "" and "\n" show for either
  // default. Letter case and surrounding blanks do not matter, and the capital letter in the hint
  // marks the default.
  const Case cases[] = {
      {"\n", true, true},    {"y\n", true, true}, {"Y\n", true, true},  {"YES\n", true, true}, {"n\n", true, false},
      {"No\n", true, false}, {"", true, true},    {"\n", false, false}, {"", false, false},    {" yes \n", false, true},
  };
  for (const auto& c : cases) {
    FakeConsole fake(c.input);
    auto result = YesNo(fake.console, "Proceed?", c.defaultYes);
    ASSERT_TRUE(result.has_value()) << c.input;
    EXPECT_EQ(*result, c.expected) << c.input;
    EXPECT_EQ(fake.out.str(), c.defaultYes ? "Proceed? [Y/n] " : "Proceed? [y/N] ");
  }
  FakeConsole bad("maybe\n");
  EXPECT_EQ(YesNo(bad.console, "Proceed?", true).error().Message(), "invalid answer. expected: y(yes) or n(no)");
}

TEST(YesNo, EndOfInputDeclinesWhereAsked) {
  // With Declines, the end of input gives no even though the default is yes. An empty line is
  // still an answer and takes the default, and a final y without a newline is an answer too, not
  // the end.
  FakeConsole ended("");
  EXPECT_FALSE(YesNo(ended.console, "Proceed?", true, EndOfInput::Declines).value());
  FakeConsole empty("\ny\n");
  EXPECT_TRUE(YesNo(empty.console, "Proceed?", true, EndOfInput::Declines).value());
  FakeConsole last("y");
  EXPECT_TRUE(YesNo(last.console, "Proceed?", true, EndOfInput::Declines).value());
}

// At a terminal a wrong answer says why in one line and the question is
// asked again; piped, the same answer is read once and fails or is left to
// the caller.
TEST(Prompts, AtATerminalAWrongAnswerIsAskedAgain) {
  FakeConsole yesNo("maybe\nyes please\nn\n", true);
  EXPECT_FALSE(YesNo(yesNo.console, "Proceed?", true).value());
  EXPECT_EQ(yesNo.out.str(),
            "Proceed? [Y/n] Please answer y (yes) or n (no).\n"
            "Proceed? [Y/n] Please answer y (yes) or n (no).\n"
            "Proceed? [Y/n] ");

  // Five lines are read for one question: four are turned down, and the empty one gets a notice of
  // its own, since there is nothing to quote.
  FakeConsole choice("1.21\n\n0\n12\n3\n", true);
  EXPECT_EQ(Choice(choice.console, "Select platform[1-9]: ", 9).value(), 3);
  EXPECT_EQ(choice.out.str(),
            "Select platform[1-9]: \"1.21\" is not a number from 1 to 9.\n"
            "Select platform[1-9]: Please type a number from 1 to 9.\n"
            "Select platform[1-9]: \"0\" is not a number from 1 to 9.\n"
            "Select platform[1-9]: \"12\" is not a number from 1 to 9.\n"
            "Select platform[1-9]: ");

  // Asking again stops when the input ends: x is turned down, the next read finds nothing, and the
  // empty answer becomes an error instead of an endless loop.
  FakeConsole ended("x\n", true);
  EXPECT_EQ(Choice(ended.console, "Select item: ", 2).error().Message(), R"(parse number "": invalid syntax)");

  // Away from a terminal the upper limit of 2 is not enforced, so 12 comes back as it is and the
  // caller has to check the range.
  FakeConsole piped("12\n1.21\n");
  EXPECT_EQ(Choice(piped.console, "Select item: ", 2).value(), 12);
  EXPECT_EQ(Choice(piped.console, "Select item: ", 2).error().Message(), R"(parse number "1.21": invalid syntax)");
  EXPECT_EQ(piped.out.str(), "Select item: Select item: ");
}

TEST(Prompts, AnsweringWithDefaultsTakesEachConfirmationsDefaultAndRefusesOtherQuestions) {
  // The waiting n would contradict the first default, so a yes below shows that the input was not
  // consulted.
  FakeConsole c("n\n3\n");
  c.console.AnswerWithDefaults();
  EXPECT_TRUE(YesNo(c.console, "Proceed?", true).value());
  EXPECT_FALSE(YesNo(c.console, "Overwrite?", false).value());
  // The answer taken is printed after the question with a newline, so the output reads as though
  // someone had typed it.
  EXPECT_EQ(c.out.str(), "Proceed? [Y/n] y\nOverwrite? [y/N] n\n");
  EXPECT_EQ(Uint8(c.console, "Select item: ").error().Message(),
            R"(the question "Select item:" needs an answer, and --yes only answers confirmations)");
  EXPECT_EQ(String(c.console, "Enter search query: ").error().Message(),
            R"(the question "Enter search query:" needs an answer, and --yes only answers confirmations)");
  // Nothing was read: the input is still there for whoever reads next.
  EXPECT_FALSE(c.console.InputEnded());
  EXPECT_EQ(c.console.ReadLine("").value(), "n");
}

TEST(Prompts, PipedAnswersAreConsumedOneLineEach) {
  FakeConsole c("first\n2\nn\n");
  EXPECT_EQ(String(c.console, "a: ").value(), "first");
  EXPECT_EQ(Uint8(c.console, "b: ").value(), 2);
  EXPECT_FALSE(YesNo(c.console, "c?", true).value());
  // The prompts run together because typed newlines come from a terminal's echo, which string
  // streams do not have.
  EXPECT_EQ(c.out.str(), "a: b: c? [Y/n] ");
}

}  // namespace
}  // namespace lumvex::prompt
