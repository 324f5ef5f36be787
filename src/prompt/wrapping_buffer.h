#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace lumvex::prompt {

// The output of a terminal, broken at blanks so that the terminal never
// wraps a line: a word that does not fit in what is left of the row starts
// the next one, and a word wider than the terminal is cut at its width.
// Colour and cursor sequences take no columns, and a carriage return starts
// the row again, so lines drawn in place, which are fitted already, pass as
// they are. Blanks within the row are kept (they cover what a longer line
// left there); blanks past its end are dropped. The width is asked at the
// start of each row, so a resized window is followed.
class WrappingBuffer : public std::streambuf {
 public:
  WrappingBuffer(std::streambuf& target, std::function<std::optional<std::size_t>()> columns);
  // Writes what is held back.
  ~WrappingBuffer() override;
  WrappingBuffer(const WrappingBuffer&) = delete;
  WrappingBuffer& operator=(const WrappingBuffer&) = delete;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int_type overflow(int_type c) override;
  // Writes the word and blanks held back (a question's label must show
  // whole), then flushes the target.
  int sync() override;

 private:
  enum class Escape { None, Started, ControlSequence };

  void take(char c);
  void placeWord();
  void placeBlanks();
  void placeText(std::string_view text);
  void endRow(char terminator);
  std::optional<std::size_t> width();
  void write(std::string_view text);

  std::streambuf& target_;
  std::function<std::optional<std::size_t>()> columns_;
  std::optional<std::size_t> width_;
  bool widthAsked_ = false;
  std::size_t column_ = 0;
  // Held back until its end shows whether it fits on the row.
  std::string word_;
  std::size_t blanks_ = 0;
  // Blanks were written since the last word: the row may break here.
  bool afterBlank_ = false;
  Escape escape_ = Escape::None;
};

}  // namespace lumvex::prompt
