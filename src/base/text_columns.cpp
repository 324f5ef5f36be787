#include "base/text_columns.h"

#include <algorithm>
#include <string_view>

#include "base/display_width.h"
#include "base/utf8.h"

namespace lumvex {
namespace {

std::string padRight(const std::string& text, std::size_t width) {
  const std::size_t length = utf8::Length(text);
  return length >= width ? text : text + std::string(width - length, ' ');
}

// How far a shortened first cell may go: a few characters either side of
// the "…" still tell most names apart.
constexpr std::size_t kNarrowestFirstCell = 9;
constexpr std::size_t kTightGap = 2;

// The widths of each column's widest cell, as shown.
std::vector<std::size_t> shownWidths(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size());
    for (std::size_t column = 0; column < row.size(); ++column) {
      widths[column] = std::max(widths[column], ShownWidth(row[column]));
    }
  }
  return widths;
}

// The widest line of the tight layout: the indent, every column but the
// last with its gap, and the widest last cell.
std::size_t tightWidth(const std::vector<std::vector<std::string>>& rows) {
  const std::vector<std::size_t> widths = shownWidths(rows);
  std::size_t widest = 0;
  for (const auto& row : rows) {
    std::size_t width = 2;
    for (std::size_t column = 0; column < row.size(); ++column) {
      width += column + 1 == row.size() ? ShownWidth(row[column]) : widths[column] + kTightGap;
    }
    widest = std::max(widest, width);
  }
  return widest;
}

std::string tightColumns(const std::vector<std::vector<std::string>>& rows) {
  const std::vector<std::size_t> widths = shownWidths(rows);
  std::string text;
  for (const auto& row : rows) {
    text += "  ";
    for (std::size_t column = 0; column < row.size(); ++column) {
      text += row[column];
      if (column + 1 < row.size()) text += std::string(widths[column] - ShownWidth(row[column]) + kTightGap, ' ');
    }
    text += '\n';
  }
  return text;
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

std::size_t WidestLine(std::string_view text) {
  std::size_t widest = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    widest = std::max(widest, ShownWidth(text.substr(0, end)));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return widest;
}

std::string FitColumns(std::vector<std::vector<std::string>> rows, std::size_t columns) {
  std::string text = FormatColumns(rows);
  if (WidestLine(text) <= columns) return text;
  const std::size_t excess = tightWidth(rows) > columns ? tightWidth(rows) - columns : 0;
  const std::size_t first = shownWidths(rows).front();
  const std::size_t target = std::max(first > excess ? first - excess : 0, kNarrowestFirstCell);
  for (auto& row : rows) {
    if (!row.empty() && target < first) row.front() = ShortenMiddle(row.front(), target);
  }
  return tightColumns(rows);
}

}  // namespace lumvex
