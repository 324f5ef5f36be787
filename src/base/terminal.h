#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace lumvex::terminal {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Whether the descriptor is a terminal.
bool IsTerminal(int fd);

// The number of columns of the terminal at `fd`; none when it is no
// terminal or does not tell.
std::optional<std::size_t> Columns(int fd);

// Whether lines drawn on the terminal at `fd` can be redrawn in place: the
// cursor can go up to them.
bool CanMoveCursor(int fd);

// Moves the cursor of the terminal at `fd` up `rows` rows: returns the
// escape sequence to write where the terminal reads them (POSIX), or moves
// it at once through the console and returns nothing to write (Windows,
// where Wine's console keeps a cursor of its own that the sequence would
// leave behind). Everything written before must have been flushed.
std::string CursorUp(int fd, std::size_t rows);

// Whether the user asked for no colour: NO_COLOR set to a non-empty text,
// or TERM=dumb.
bool NoColourRequested();

// Makes the C library's character type UTF-8 whatever the environment
// names (the environment's own when that is UTF-8), once at start-up: the
// line editor, the zip library and file names then read and write UTF-8,
// with a terminal or without.
void UseUtf8CharacterType();

}  // namespace lumvex::terminal
