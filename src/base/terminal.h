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

// Takes the character type of the C library from the environment, so a
// line editor reads and shows UTF-8 as the terminal does.
void UseEnvironmentCharacterType();

}  // namespace lumvex::terminal
