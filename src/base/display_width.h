#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumvex {

// The columns UTF-8 text takes on a terminal: East Asian wide and
// full-width characters and emoji take two, combining marks and zero-width
// characters none, everything else (invalid bytes included) one.
std::size_t DisplayWidth(std::string_view text);

// The length of the terminal escape sequence at the start of `text`, which
// starts with ESC: ESC [ ... and its final byte, or ESC and one more byte.
std::size_t EscapeSequenceLength(std::string_view text);

// The columns `text` takes on a terminal, its escape sequences (colours)
// taking none.
std::size_t ShownWidth(std::string_view text);

// The longest start of `text` that fits in `columns`, cut between
// characters.
std::string_view LeadingColumns(std::string_view text, std::size_t columns);

// `text` itself when it fits in `columns`; otherwise its start and its end
// around "…", together `columns` wide or one less where a wide character
// does not fit. Nothing when `columns` is 0.
std::string ShortenMiddle(std::string_view text, std::size_t columns);

// `text` broken at blanks into lines of at most `columns` display columns
// (a word wider than that keeps a line of its own), each ended by a line
// feed.
std::string WrapWords(std::string_view text, std::size_t columns);

}  // namespace lumvex
