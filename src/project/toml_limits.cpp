#include "project/toml_limits.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace lumvex::project {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// "name:line:column" of a byte offset; columns count code points, as the
// parser's do.
std::string locationOf(std::string_view text, std::string_view name, std::size_t offset) {
  std::size_t line = 1;
  std::size_t lineStart = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  for (std::size_t i = lineStart; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  std::size_t column = 1;
  for (std::size_t i = lineStart; i < offset; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  }
  return fmt::format("{}:{}:{}", name, line, column);
}

// The offset just after the string that starts with the quote at `start`.
// An unterminated string ends at its line's end (or the text's), where the
// parser will report it.
std::size_t endOfString(std::string_view text, std::size_t start) {
  const char quote = text[start];
  const bool escapes = quote == '"';
  const std::string_view triple = escapes ? std::string_view("\"\"\"") : std::string_view("'''");
  if (text.substr(start, 3) == triple) {
    for (std::size_t i = start + 3; i < text.size(); ++i) {
      if (escapes && text[i] == '\\') {
        ++i;
      } else if (text.substr(i, 3) == triple) {
        // Up to two more quotes belong to the content.
        std::size_t end = i + 3;
        while (end < text.size() && end < i + 5 && text[end] == quote) ++end;
        return end;
      }
    }
    return text.size();
  }
  for (std::size_t i = start + 1; i < text.size(); ++i) {
    if (escapes && text[i] == '\\') {
      ++i;
    } else if (text[i] == quote) {
      return i + 1;
    } else if (text[i] == '\n') {
      return i;
    }
  }
  return text.size();
}

}  // namespace

Result<void> CheckTomlLimits(std::string_view text, std::string_view name) {
  // Each open array or inline table, with the levels it adds: its own and
  // those of the dotted key it is the value of.
  std::vector<std::pair<char, std::size_t>> open;
  std::size_t openLevels = 0;
  std::size_t headerLevels = 0;  // of the last table header
  std::size_t keyDots = 0;       // in the key being read
  std::size_t valueKeyDots = 0;  // in the key of the value being read
  bool atKey = true;             // a key (or at the start of a line, a header) may come
  std::optional<std::size_t> headerStart;

  const auto tooDeep = [&](std::size_t at) -> Result<void> {
    if (headerLevels + openLevels + keyDots <= kMaxTomlNesting) return {};
    return Fail(
        fmt::format("{}: tables and values nest deeper than {} levels", locationOf(text, name, at), kMaxTomlNesting));
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '#':
        i = std::min(text.find('\n', i), text.size()) - 1;
        break;
      case '"':
      case '\'':
        i = endOfString(text, i) - 1;
        break;
      case '\n':
        if (open.empty()) {
          atKey = true;
          keyDots = 0;
          // An unterminated header; the parser reports it.
          headerStart.reset();
        }
        break;
      case '.':
        if (atKey || headerStart) {
          ++keyDots;
          LUMVEX_TRY(tooDeep(i));
        }
        break;
      case '=':
        if (atKey && !headerStart) {
          valueKeyDots = keyDots;
          keyDots = 0;
          atKey = false;
        }
        break;
      case ',':
        if (!open.empty() && open.back().first == '{') {
          atKey = true;
          keyDots = 0;
        }
        break;
      case '[':
        if (open.empty() && atKey && !headerStart) {
          headerStart = i;
          headerLevels = 1;
          keyDots = 0;
          if (i + 1 < text.size() && text[i + 1] == '[') ++i;
          break;
        }
        [[fallthrough]];
      case '{': {
        const std::size_t levels = 1 + valueKeyDots;
        open.emplace_back(text[i], levels);
        openLevels += levels;
        valueKeyDots = 0;
        keyDots = 0;
        atKey = text[i] == '{';
        LUMVEX_TRY(tooDeep(i));
        break;
      }
      case ']':
        if (headerStart && open.empty()) {
          if (i + 1 < text.size() && text[i + 1] == ']') ++i;
          if (i + 1 - *headerStart > kMaxTomlHeaderLength) {
            return Fail(fmt::format("{}: table header longer than {} bytes", locationOf(text, name, *headerStart),
                                    kMaxTomlHeaderLength));
          }
          headerLevels = keyDots + 1;
          keyDots = 0;
          headerStart.reset();
          atKey = false;
          break;
        }
        [[fallthrough]];
      case '}':
        if (!open.empty()) {
          openLevels -= open.back().second;
          open.pop_back();
        }
        atKey = false;
        break;
      default:
        break;
    }
  }
  return {};
}

}  // namespace lumvex::project
