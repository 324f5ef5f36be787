#pragma once

#include <cstddef>
#include <optional>

namespace lumvex::terminal {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Whether the descriptor is a terminal.
bool IsTerminal(int fd);

// The number of columns of the terminal at `fd`; none when it is no
// terminal or does not tell.
std::optional<std::size_t> Columns(int fd);

// Whether the user asked for no colour: NO_COLOR set to a non-empty text,
// or TERM=dumb.
bool NoColourRequested();

// Makes the C library's character type UTF-8 whatever the environment
// names (the environment's own when that is UTF-8), once at start-up: the
// line editor, the zip library and file names then read and write UTF-8,
// with a terminal or without.
void UseUtf8CharacterType();

}  // namespace lumvex::terminal
