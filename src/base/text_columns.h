#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

// Rows laid out in columns as the plan shows them: each row indented by two
// blanks, every cell but the last padded with blanks to the byte length of
// its column's longest cell plus four (padding counts code points, so a cell
// with characters of several bytes gets more blanks than it needs) and
// followed by one blank. Cells are shown as given: escape what comes from
// outside first.
std::string FormatColumns(const std::vector<std::vector<std::string>>& rows);

// The columns the widest line of `text` takes on a terminal, its colour
// sequences taking none.
std::size_t WidestLine(std::string_view text);

// The rows as FormatColumns lays them out when that fits in `columns`
// display columns; otherwise laid out tighter for a terminal that narrow:
// columns two blanks apart, padded by what they show (terminal colours take
// no room), and the first cell of each row (a title or a path) shortened in
// the middle as far as the widest row needs, down to a few characters.
// A row that still does not fit is left whole for the terminal to wrap.
std::string FitColumns(std::vector<std::vector<std::string>> rows, std::size_t columns);

}  // namespace lumvex
