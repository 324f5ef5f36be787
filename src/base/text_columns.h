#pragma once

#include <string>
#include <vector>

namespace lumvex {

// Rows laid out in columns as the plan shows them: each row indented by two
// blanks, every cell but the last padded with blanks to the byte length of
// its column's longest cell plus four (padding counts code points, so a cell
// with characters of several bytes gets more blanks than it needs) and
// followed by one blank. Cells are shown as given: escape what comes from
// outside first.
std::string FormatColumns(const std::vector<std::vector<std::string>>& rows);

}  // namespace lumvex
