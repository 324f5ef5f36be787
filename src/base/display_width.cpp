/*
 * Measures and fits text by the terminal columns it takes rather than by its bytes. Text is
 * decoded into pieces, each with a byte length and a width of 0, 1 or 2 columns; measuring,
 * cutting and shortening add up those pieces, so a cut never falls inside a character. Word
 * wrapping builds on the same measure, and ShownWidth applies it to the text between escape
 * sequences.
 */
#include "base/display_width.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/utf8.h"

namespace lumvex {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Combining marks and zero-width characters most text uses.
constexpr std::array kZeroWidth{
    Range{0x0300, 0x036F}, Range{0x0483, 0x0489}, Range{0x0591, 0x05BD}, Range{0x0610, 0x061A}, Range{0x064B, 0x065F},
    Range{0x0E31, 0x0E31}, Range{0x0E34, 0x0E3A}, Range{0x1AB0, 0x1AFF}, Range{0x1DC0, 0x1DFF}, Range{0x200B, 0x200F},
    Range{0x20D0, 0x20FF}, Range{0xFE00, 0xFE0F}, Range{0xFE20, 0xFE2F},
};

// East Asian Wide and Fullwidth blocks and the emoji pictographs.
constexpr std::array kWide{
    Range{0x1100, 0x115F},   Range{0x2E80, 0x303E},   Range{0x3041, 0x33FF},   Range{0x3400, 0x4DBF},
    Range{0x4E00, 0x9FFF},   Range{0xA000, 0xA4CF},   Range{0xA960, 0xA97F},   Range{0xAC00, 0xD7A3},
    Range{0xF900, 0xFAFF},   Range{0xFE10, 0xFE19},   Range{0xFE30, 0xFE6F},   Range{0xFF00, 0xFF60},
    Range{0xFFE0, 0xFFE6},   Range{0x1F300, 0x1F64F}, Range{0x1F900, 0x1F9FF}, Range{0x20000, 0x2FFFD},
    Range{0x30000, 0x3FFFD},
};

template <std::size_t N>
bool within(const std::array<Range, N>& ranges, char32_t codePoint) {
  return std::ranges::any_of(ranges, [&](const Range& r) { return codePoint >= r.first && codePoint <= r.last; });
}

// A byte sequence that does not decode counts as one column, as does any character in neither
// table, control characters included.
std::size_t runeWidth(const utf8::Rune& rune) {
  if (!rune.valid) return 1;
  if (within(kZeroWidth, rune.value)) return 0;
  return within(kWide, rune.value) ? 2 : 1;
}

constexpr std::string_view kEllipsis = "\u2026";

// The byte length of each character of `text`, with its width.
struct Piece {
  std::size_t size;
  std::size_t width;
};

// The loop ends only because each decoded rune takes at least one byte off the text.
std::vector<Piece> pieces(std::string_view text) {
  std::vector<Piece> out;
  while (!text.empty()) {
    const utf8::Rune rune = utf8::Decode(text);
    out.push_back({rune.size, runeWidth(rune)});
    text.remove_prefix(rune.size);
  }
  return out;
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (const Piece& piece : pieces(text)) width += piece.width;
  return width;
}

// Stops at the first character that does not fit, so a wide one at the edge leaves a column
// unused. Zero-width marks still fit when the columns are full and stay with their letter.
std::string_view LeadingColumns(std::string_view text, std::size_t columns) {
  std::size_t bytes = 0;
  std::size_t width = 0;
  for (const Piece& piece : pieces(text)) {
    if (width + piece.width > columns) break;
    width += piece.width;
    bytes += piece.size;
  }
  return text.substr(0, bytes);
}

// With 6 columns "abcdefghij" becomes "abc…ij": room is 5, the start gets 3 and the end 2. Start
// and end cannot overlap, since together they are narrower than the text.
std::string ShortenMiddle(std::string_view text, std::size_t columns) {
  if (DisplayWidth(text) <= columns) return std::string(text);
  if (columns == 0) return {};
  const std::size_t room = columns - 1;  // the ellipsis takes one
  const std::string_view head = LeadingColumns(text, room - room / 2);
  // The end: whole characters from the back while they fit in what the
  // start left, a column a wide character there could not take included.
  const std::size_t tailRoom = room - DisplayWidth(head);
  const std::vector<Piece> all = pieces(text);
  std::size_t tailBytes = 0;
  std::size_t tailWidth = 0;
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (tailWidth + it->width > tailRoom) break;
    tailWidth += it->width;
    tailBytes += it->size;
  }
  return std::string(head) + std::string(kEllipsis) + std::string(text.substr(text.size() - tailBytes));
}

// Runs of blanks collapse into one, and the result always ends in a line feed, even for empty
// text. At 5 columns "aa bbb c" gives "aa" and "bbb c".
std::string WrapWords(std::string_view text, std::size_t columns) {
  std::string wrapped;
  std::size_t lineWidth = 0;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    if (word.empty()) continue;
    const std::size_t width = DisplayWidth(word);
    // The test for a started line keeps a word wider than columns from leaving an empty line
    // before it; such a word is not cut.
    if (lineWidth > 0 && lineWidth + 1 + width > columns) {
      wrapped += '\n';
      lineWidth = 0;
    }
    if (lineWidth > 0) {
      wrapped += ' ';
      ++lineWidth;
    }
    wrapped += word;
    lineWidth += width;
  }
  return wrapped + '\n';
}

// Expects text to begin with the escape byte. "\x1b[31m" gives 5, up to and including the final
// letter; without a bracket the sequence counts as two bytes.
std::size_t EscapeSequenceLength(std::string_view text) {
  if (text.size() < 2 || text[1] != '[') return std::min<std::size_t>(text.size(), 2);
  std::size_t end = 2;
  while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7e)) ++end;
  // When no final byte is found, end + 1 would pass the end of the text, so the whole rest counts
  // as the sequence.
  return std::min(end + 1, text.size());
}

std::size_t ShownWidth(std::string_view text) {
  std::size_t width = 0;
  while (!text.empty()) {
    const std::size_t escape = text.find('\x1b');
    width += DisplayWidth(text.substr(0, escape));
    // Without a further escape the line above has already measured the whole rest.
    if (escape == std::string_view::npos) break;
    text.remove_prefix(escape + EscapeSequenceLength(text.substr(escape)));
  }
  return width;
}

}  // namespace lumvex
