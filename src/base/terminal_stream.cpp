#include "base/terminal_stream.h"

#include "base/terminal.h"

namespace lumvex::terminal {
namespace {

// Per-stream storage of the standard library: the descriptor plus one (0
// for no terminal) and whether colour is on.
int descriptorSlot() {
  // xalloc gives a new index per call, so the static keeps every user on one slot.
  static const int slot = std::ios_base::xalloc();
  return slot;
}

int colourSlot() {
  static const int slot = std::ios_base::xalloc();
  return slot;
}

std::string_view styleCode(Style style) {
  switch (style) {
    case Style::Heading:
      return "\x1b[1m";
    case Style::Download:
      return "\x1b[36m";
    case Style::Reuse:
      return "\x1b[32m";
    case Style::Error:
      return "\x1b[1;31m";
  }
  return "";
}

}  // namespace

void MarkTerminal(std::ostream& stream, int fd, bool colour) {
  // An iword never set reads 0, so descriptor 0 is stored as 1 to differ from an unmarked stream.
  stream.iword(descriptorSlot()) = fd + 1;
  stream.iword(colourSlot()) = colour ? 1 : 0;
}

bool WritesToTerminal(std::ostream& stream) { return stream.iword(descriptorSlot()) != 0; }

std::optional<std::size_t> ColumnsOf(std::ostream& stream) {
  if (!WritesToTerminal(stream)) return std::nullopt;
  return Columns(static_cast<int>(stream.iword(descriptorSlot()) - 1));
}

bool CanMoveCursorOf(std::ostream& stream) {
  return WritesToTerminal(stream) && CanMoveCursor(static_cast<int>(stream.iword(descriptorSlot()) - 1));
}

std::string CursorUpOf(std::ostream& stream, std::size_t rows) {
  stream.flush();
  return CursorUp(static_cast<int>(stream.iword(descriptorSlot()) - 1), rows);
}

std::string Paint(std::ostream& stream, Style style, std::string_view text) {
  if (!WritesToTerminal(stream) || stream.iword(colourSlot()) == 0) return std::string(text);
  return std::string(styleCode(style)) + std::string(text) + "\x1b[0m";
}

}  // namespace lumvex::terminal
