/*
 * Takes bytes straight from the stream buffer up to a line feed or the end, keeping no more than
 * kMaxLine of them.
 */
#include "prompt/line_reader.h"

#include <fmt/format.h>

namespace lumvex::prompt {

Result<std::optional<std::string>> LineReader::ReadLine() {
  std::streambuf* buffer = in_.rdbuf();
  std::string line;
  bool tooLong = false;
  bool sawAny = false;
  for (;;) {
    const auto next = buffer->sbumpc();
    if (next == std::char_traits<char>::eof()) {
      exhausted_ = true;
      break;
    }
    sawAny = true;
    const char c = std::char_traits<char>::to_char_type(next);
    if (c == '\n') {
      // The terminator counts toward the limit.
      if (line.size() + 1 > kMaxLine) tooLong = true;
      break;
    }
    if (line.size() < kMaxLine) {
      line += c;
    } else {
      // The rest is still consumed, so the next call starts at the next line and not in the middle
      // of this one.
      tooLong = true;
    }
  }
  if (tooLong) {
    return Fail(fmt::format("input line too long: more than {} bytes", kMaxLine));
  }
  // An empty line has set sawAny through its line feed and is returned as empty text.
  if (!sawAny) return std::optional<std::string>{};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return std::optional<std::string>{std::move(line)};
}

}  // namespace lumvex::prompt
