#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace lumvex::terminal {

// What a console stream writes to is recorded on the stream itself, so code
// that holds only the stream (the progress line, the plan table, the error
// line) can draw for a terminal: main() marks the standard streams that are
// terminals. Any other stream (a file, a pipe, a string stream) is no
// terminal and gets the plain text.
void MarkTerminal(std::ostream& stream, int fd, bool colour);

bool WritesToTerminal(std::ostream& stream);

// The columns of the stream's terminal, asked anew each time so a resized
// window is followed; none when the stream is no terminal or the terminal
// does not tell.
std::optional<std::size_t> ColumnsOf(std::ostream& stream);

// Whether the stream's terminal can redraw lines in place (CanMoveCursor).
bool CanMoveCursorOf(std::ostream& stream);
// What moves the cursor of the stream's terminal up `rows` rows, after
// flushing what the stream holds (CursorUp): the text to write next.
std::string CursorUpOf(std::ostream& stream, std::size_t rows);

enum class Style { Heading, Download, Reuse, Error };

// `text` in the colour of `style` when the stream is a terminal with
// colour, otherwise `text` unchanged.
std::string Paint(std::ostream& stream, Style style, std::string_view text);

}  // namespace lumvex::terminal
