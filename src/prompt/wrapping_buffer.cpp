/*
 * Breaks a stream of bytes into rows fitted to the terminal's width. take sorts each byte into the
 * pending word, the pending blanks or a row end; placeWord then decides whether the word moves to
 * a new row, and writes the blanks before it and the word itself. Escape sequences travel inside
 * the word but are left out of column_, which follows the text written on the current row.
 */
#include "prompt/wrapping_buffer.h"

#include <algorithm>

#include "base/display_width.h"

namespace lumvex::prompt {
namespace {

constexpr char kEscape = '\x1b';

// The length of the UTF-8 character at the start of `text` (at least one
// byte, so that a cut always moves on).
std::size_t firstCharacter(std::string_view text) {
  std::size_t size = 1;
  while (size < text.size() && (static_cast<unsigned char>(text[size]) & 0xc0) == 0x80) ++size;
  return size;
}

}  // namespace

WrappingBuffer::WrappingBuffer(std::streambuf& target, std::function<std::optional<std::size_t>()> columns)
    : target_(target), columns_(std::move(columns)) {}

WrappingBuffer::~WrappingBuffer() {
  placeWord();
  placeBlanks();
  target_.pubsync();
}

std::streamsize WrappingBuffer::xsputn(const char* data, std::streamsize count) {
  for (std::streamsize i = 0; i < count; ++i) take(data[i]);
  return count;
}

WrappingBuffer::int_type WrappingBuffer::overflow(int_type c) {
  // eof brings no character to write; returning something other than eof reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  take(traits_type::to_char_type(c));
  return c;
}

int WrappingBuffer::sync() {
  // A sequence cut short waits for its end: written now, its start would
  // be taken for text.
  if (escape_ == Escape::None) {
    placeWord();
    placeBlanks();
  }
  return target_.pubsync();
}

void WrappingBuffer::take(char c) {
  switch (escape_) {
    case Escape::Started:
      word_ += c;
      escape_ = c == '[' ? Escape::ControlSequence : Escape::None;
      return;
    case Escape::ControlSequence:
      word_ += c;
      // A byte from '@' to '~' ends the sequence. In ESC [31m the digits lie below that range and
      // are collected, and the m closes it.
      if (c >= 0x40 && c <= 0x7e) escape_ = Escape::None;
      return;
    case Escape::None:
      break;
  }
  switch (c) {
    case kEscape:
      word_ += c;
      escape_ = Escape::Started;
      return;
    case ' ':
      placeWord();
      ++blanks_;
      return;
    case '\n':
    case '\r':
      endRow(c);
      return;
    default:
      word_ += c;
  }
}

void WrappingBuffer::placeWord() {
  if (word_.empty()) return;
  const std::optional<std::size_t> limit = width();
  const std::size_t wordWidth = ShownWidth(word_);
  // If a flush has already written half a word, the rest arrives with no blank before it and must
  // continue on the same row.
  const bool mayBreak = blanks_ > 0 || afterBlank_;
  // With a limit of 10, "hello" written and one blank pending, "world" needs 5 + 1 + 5 = 11
  // columns, so it starts a new row and the blank is dropped.
  if (limit && wordWidth > 0 && column_ > 0 && mayBreak && column_ + blanks_ + wordWidth > *limit) {
    write("\n");
    column_ = 0;
    blanks_ = 0;
  }
  placeBlanks();
  std::string_view rest = word_;
  while (!rest.empty()) {
    const std::size_t escape = rest.find(kEscape);
    placeText(rest.substr(0, escape));
    if (escape == std::string_view::npos) break;
    rest.remove_prefix(escape);
    const std::size_t length = EscapeSequenceLength(rest);
    write(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  word_.clear();
  afterBlank_ = false;
}

void WrappingBuffer::placeBlanks() {
  if (blanks_ == 0) return;
  const std::optional<std::size_t> limit = width();
  // At column 8 of 10 there is room for 2 of 5 pending blanks; the other 3 are dropped. The min
  // keeps the unsigned subtraction from wrapping around.
  const std::size_t room = limit ? *limit - std::min(column_, *limit) : blanks_;
  const std::size_t shown = std::min(blanks_, room);
  write(std::string(shown, ' '));
  column_ += shown;
  blanks_ = 0;
  afterBlank_ = true;
}

// Text without blanks or escape sequences, cut wherever the row ends.
void WrappingBuffer::placeText(std::string_view text) {
  const std::optional<std::size_t> limit = width();
  while (!text.empty()) {
    const std::size_t room = limit ? *limit - std::min(column_, *limit) : DisplayWidth(text);
    std::string_view fits = LeadingColumns(text, room);
    if (fits.size() == text.size()) {
      write(text);
      column_ += DisplayWidth(text);
      return;
    }
    // A character wider than the whole row is shown alone on it.
    if (fits.empty() && column_ == 0) fits = text.substr(0, firstCharacter(text));
    // On a partly filled row this may be empty; then only the line feed goes out and the next pass
    // has the whole row to fill.
    write(fits);
    write("\n");
    column_ = 0;
    text.remove_prefix(fits.size());
  }
}

void WrappingBuffer::endRow(char terminator) {
  escape_ = Escape::None;
  placeWord();
  placeBlanks();
  write(std::string_view(&terminator, 1));
  column_ = 0;
  afterBlank_ = false;
  // Only a terminator in the text makes the width be asked again; rows broken by wrapping keep the
  // earlier answer.
  widthAsked_ = false;
}

std::optional<std::size_t> WrappingBuffer::width() {
  if (!widthAsked_) {
    width_ = columns_();
    // A width of 0 counts as unknown, which turns wrapping off instead of leaving no room for any
    // character.
    if (width_ == 0) width_.reset();
    widthAsked_ = true;
  }
  return width_;
}

void WrappingBuffer::write(std::string_view text) {
  if (!text.empty()) target_.sputn(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace lumvex::prompt
