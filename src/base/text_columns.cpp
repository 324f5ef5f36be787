#include "base/text_columns.h"

#include <algorithm>

#include "base/utf8.h"

namespace lumvex {
namespace {

std::string padRight(const std::string& text, std::size_t width) {
  const std::size_t length = utf8::Length(text);
  return length >= width ? text : text + std::string(width - length, ' ');
}

}  // namespace

std::string FormatColumns(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size());
    for (std::size_t column = 0; column < row.size(); ++column) {
      widths[column] = std::max(widths[column], row[column].size());
    }
  }
  std::string text;
  for (const auto& row : rows) {
    text += "  ";
    for (std::size_t column = 0; column < row.size(); ++column) {
      text += column + 1 == row.size() ? row[column] : padRight(row[column], widths[column] + 4) + ' ';
    }
    text += '\n';
  }
  return text;
}

}  // namespace lumvex
