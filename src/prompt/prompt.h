#pragma once

#include <cstddef>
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

// Asks for a numbered choice from 1 to `count`. At a terminal a wrong answer
// is refused with a line saying why and the question asked again; end of
// input fails as Uint8 does. Piped answers are read once, as Uint8 reads
// them, and the range is left to the caller.
Result<std::uint8_t> Choice(Console& console, std::string_view label, std::size_t count);

// Asks "<label> [Y/n] " or "<label> [y/N] ". Empty answers give the
// default, and so does end of input unless `atEnd` says it declines; y/yes and n/no in any case decide; anything else
// fails, or at a terminal is refused with kYesNoNotice and asked again. A console that answers with defaults shows the
// question with the default answer after it and reads nothing.
enum class EndOfInput { TakesDefault, Declines };
Result<bool> YesNo(Console& console, std::string_view label, bool defaultYes,
                   EndOfInput atEnd = EndOfInput::TakesDefault);

inline constexpr std::string_view kYesNoNotice = "Please answer y (yes) or n (no).";

// Parses a number as Uint64 does.
Result<std::uint64_t> ParseSmallNumber(std::string_view answer);

}  // namespace lumvex::prompt
