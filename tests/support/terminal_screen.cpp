/*
 * Replays program output onto a grid of cells so a test can compare what stays visible. Feed
 * splits the output into line controls, escape sequences and characters, which move the cursor,
 * erase cells or fill them. Cursor and grid persist between calls, so output may be fed in pieces,
 * as long as no piece ends inside a sequence or a character.
 */
#include "support/terminal_screen.h"

#include <algorithm>
#include <string>

#include "base/display_width.h"

namespace lumvex::testing {

void TerminalScreen::Feed(std::string_view output) {
  for (std::size_t i = 0; i < output.size();) {
    const char c = output[i];
    if (c == '\r') {
      column_ = 0;
      ++i;
    } else if (c == '\n') {
      // A terminal's usual output settings turn a line feed into a
      // carriage return and a line feed.
      ++row_;
      column_ = 0;
      ++i;
    } else if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < output.size() && !(output[end] >= '@' && output[end] <= '~')) ++end;
      // An unfinished sequence is dropped, not kept for the next call.
      if (end == output.size()) return;
      // For "\x1b[2A" the parameters are "2" and the final byte is 'A'.
      controlSequence(output.substr(i + 2, end - i - 2), output[end]);
      i = end + 1;
    } else {
      // One UTF-8 character: a lead byte and its continuation bytes.
      std::size_t next = i + 1;
      while (next < output.size() && (static_cast<unsigned char>(output[next]) & 0xC0) == 0x80) ++next;
      const std::string_view character = output.substr(i, next - i);
      put(character, DisplayWidth(character));
      i = next;
    }
  }
}

std::vector<std::string> TerminalScreen::Rows() const {
  std::vector<std::string> shown;
  for (const std::vector<Cell>& cells : rows_) {
    std::string line;
    for (const Cell& cell : cells) {
      if (!cell.continuation) line += cell.text.empty() ? " " : cell.text;
    }
    // On an all-blank line find_last_not_of gives npos, and npos + 1 is 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    shown.push_back(line);
  }
  while (!shown.empty() && shown.back().empty()) shown.pop_back();
  return shown;
}

// Creates rows on demand up to the cursor. Growing rows_ can move them, so a returned reference
// holds only until the next call that adds rows.
std::vector<TerminalScreen::Cell>& TerminalScreen::row() {
  if (rows_.size() <= row_) rows_.resize(row_ + 1);
  std::vector<Cell>& cells = rows_[row_];
  if (cells.size() < columns_) cells.resize(columns_);
  return cells;
}

void TerminalScreen::put(std::string_view character, std::size_t width) {
  if (width == 0) return;
  // With 10 columns, a wide character at column 8 still fits and leaves the cursor at 10; the next
  // character then wraps. At column 9 the wide one itself wraps.
  if (column_ + width > columns_) {
    ++wraps_;
    ++row_;
    column_ = 0;
  }
  std::vector<Cell>& cells = row();
  cells[column_] = {.text = std::string(character)};
  if (width == 2) cells[column_ + 1] = {.continuation = true};
  column_ += width;
}

void TerminalScreen::controlSequence(std::string_view parameters, char final) {
  switch (final) {
    case 'A':  // cursor up
      // The move is capped at row_, since the unsigned subtraction would otherwise wrap around
      // above the top row.
      row_ -= std::min(row_, parameters.empty() ? std::size_t{1} : std::stoul(std::string(parameters)));
      break;
    case 'K':  // erase to the end of the line
      for (std::size_t column = column_; column < columns_; ++column) row()[column] = {};
      break;
    case 'J':  // erase to the end of the screen
      for (std::size_t column = column_; column < columns_; ++column) row()[column] = {};
      if (rows_.size() > row_ + 1) rows_.resize(row_ + 1);
      break;
    default:  // styles
      break;
  }
}

}  // namespace lumvex::testing
