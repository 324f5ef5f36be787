#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumvex::testing {

// What a terminal of a given width shows after a program's output: text in
// rows of cells, a cursor moved by carriage returns, line feeds and the
// control sequences the program uses (cursor up, erase to the end of the
// line or the screen; colours are ignored), a line feed starting the next
// row at its first column as with a terminal's usual settings. A character that does not fit
// in the row's remaining columns would make the terminal wrap: it is
// counted and drawn on the next row, as a terminal does.
class TerminalScreen {
 public:
  explicit TerminalScreen(std::size_t columns) : columns_(columns) {}

  void Feed(std::string_view output);

  // The rows from the first to the last one written, without trailing
  // blanks.
  std::vector<std::string> Rows() const;
  // How many times the output ran past the end of a row.
  int Wraps() const { return wraps_; }

 private:
  struct Cell {
    std::string text;           // empty: blank
    bool continuation = false;  // the second column of a wide character
  };

  void put(std::string_view character, std::size_t width);
  std::vector<Cell>& row();
  void controlSequence(std::string_view parameters, char final);

  std::size_t columns_;
  std::vector<std::vector<Cell>> rows_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  int wraps_ = 0;
};

}  // namespace lumvex::testing
