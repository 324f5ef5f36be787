/*
 * Turns answer lines into text, numbers and yes/no decisions. String does the reading, trimming
 * and refusal of control characters, and the other questions are built on it. Its result at end of
 * input is an empty text, which they can tell from a bare Enter only through Console::InputEnded.
 * Choice and YesNo add loops of their own to repeat a question.
 */
#include "prompt/prompt.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/ascii.h"
#include "base/quote.h"
#include "base/utf8.h"

namespace lumvex::prompt {
namespace {

// Fits std::uint8_t, so the casts in Uint8 and Choice lose nothing.
constexpr std::uint64_t kMaxNumber = 255;

// C0 controls, DEL and C1 controls: what cursor keys and other terminal
// keys put into a line.
bool holdsControl(std::string_view text) {
  while (!text.empty()) {
    const utf8::Rune rune = utf8::Decode(text);
    // Bytes that do not decode are passed over; only valid runes are held against the control
    // ranges.
    if (rune.valid && (rune.value < 0x20 || (rune.value >= 0x7F && rune.value <= 0x9F))) return true;
    text.remove_prefix(rune.size);
  }
  return false;
}

}  // namespace

Result<std::string> String(Console& console, std::string_view label) {
  if (console.AnswersWithDefaults()) {
    return Fail(fmt::format("the question {} needs an answer, and --yes only answers confirmations",
                            quote(utf8::TrimSpace(label))));
  }
  for (;;) {
    LUMVEX_TRY_ASSIGN(std::optional<std::string> line, console.ReadLine(label));
    if (!line) return std::string();
    std::string answer(utf8::TrimSpace(*line));
    if (!holdsControl(answer)) return answer;
    console.Out() << kControlNotice << '\n';
  }
}

Result<std::uint64_t> ParseSmallNumber(std::string_view answer) {
  const auto failure = [&](std::string_view reason) {
    return Fail(fmt::format("parse number {}: {}", quote(answer), reason));
  };
  if (answer.empty()) return failure("invalid syntax");
  std::uint64_t value = 0;
  bool outOfRange = false;
  for (const char c : answer) {
    if (c < '0' || c > '9') return failure("invalid syntax");
    // Once past 255 the value stops growing, so a long run of digits cannot overflow it. The loop
    // still goes on to the end: "999x" is invalid syntax, not out of range.
    if (!outOfRange) {
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      outOfRange = value > kMaxNumber;
    }
  }
  if (outOfRange) return failure("value out of range");
  return value;
}

Result<std::uint64_t> Uint64(Console& console, std::string_view label) {
  LUMVEX_TRY_ASSIGN(std::string answer, String(console, label));
  return ParseSmallNumber(answer);
}

Result<std::uint8_t> Uint8(Console& console, std::string_view label) {
  LUMVEX_TRY_ASSIGN(std::uint64_t value, Uint64(console, label));
  return static_cast<std::uint8_t>(value);
}

Result<std::uint8_t> Choice(Console& console, std::string_view label, std::size_t count) {
  for (;;) {
    LUMVEX_TRY_ASSIGN(std::string answer, String(console, label));
    Result<std::uint64_t> number = ParseSmallNumber(answer);
    // Worked out after the read, since InputEnded speaks of the latest one. Without that check,
    // ended input would give an empty answer on every pass and the loop would not stop.
    const bool askAgain = console.AtTerminal() && !console.InputEnded();
    if (!number && !askAgain) return Fail(number.error());
    // When the question cannot be repeated, a parsed number is returned even if it is 0 or above
    // count.
    if (number && (!askAgain || (*number >= 1 && *number <= count))) return static_cast<std::uint8_t>(*number);
    if (answer.empty()) {
      console.Out() << fmt::format("Please type a number from 1 to {}.\n", count);
    } else {
      console.Out() << fmt::format("{} is not a number from 1 to {}.\n", quote(answer), count);
    }
  }
}

Result<bool> YesNo(Console& console, std::string_view label, bool defaultYes, EndOfInput atEnd) {
  const std::string full = fmt::format("{} {} ", label, defaultYes ? "[Y/n]" : "[y/N]");
  if (console.AnswersWithDefaults()) {
    // The transcript shows the answer given on the user's behalf.
    console.Out() << full << (defaultYes ? "y" : "n") << '\n';
    return defaultYes;
  }
  for (;;) {
    LUMVEX_TRY_ASSIGN(const std::string typed, String(console, full));
    const std::string answer = AsciiLower(typed);
    // With a default of yes, end of input gives true under TakesDefault and false under Declines;
    // a default of no gives false either way.
    if (answer.empty()) return defaultYes && !(atEnd == EndOfInput::Declines && console.InputEnded());
    if (answer == "y" || answer == "yes") return true;
    if (answer == "n" || answer == "no") return false;
    if (!console.AtTerminal()) return Fail("invalid answer. expected: y(yes) or n(no)");
    console.Out() << kYesNoNotice << '\n';
  }
}

}  // namespace lumvex::prompt
