#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "prompt/console.h"

namespace lumvex::prompt {

// Prints `label` as it is (no line break), reads one line and returns it
// trimmed of white space (Unicode's, not only ASCII's). An answer holding
// control characters (an arrow key typed at a terminal) is refused with
// kControlNotice and the question asked again. End of input gives the
// empty text, not an error. A console that answers with defaults refuses
// the question, naming it.
Result<std::string> String(Console& console, std::string_view label);

inline constexpr std::string_view kControlNotice = "Answers cannot hold control characters. Please type it again.";

// Asks like String and parses the answer as a decimal number from 0 to 255
// (digits only, leading zeros allowed). Errors quote the answer and end in
// "invalid syntax" or "value out of range".
Result<std::uint64_t> Uint64(Console& console, std::string_view label);
Result<std::uint8_t> Uint8(Console& console, std::string_view label);

// Asks "<label> [Y/n] " or "<label> [y/N] ". Empty answers and end of input
// give the default; y/yes and n/no in any case decide; anything else fails.
// A console that answers with defaults shows the question with the default
// answer after it and reads nothing.
Result<bool> YesNo(Console& console, std::string_view label, bool defaultYes);

// Parses a number as Uint64 does.
Result<std::uint64_t> ParseSmallNumber(std::string_view answer);

}  // namespace lumvex::prompt
