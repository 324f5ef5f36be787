#include "base/text_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumvex {
namespace {

TEST(FormatColumns, PadsEachColumnButTheLastToItsLongestCellPlusFour) {
  EXPECT_EQ(FormatColumns({{"Sodium", "0.6.0", "mods/sodium.jar"}, {"Iris", "1.8.1-beta", "mods/iris.jar"}, {"Alone"}}),
            "  Sodium     0.6.0          mods/sodium.jar\n"
            "  Iris       1.8.1-beta     mods/iris.jar\n"
            "  Alone\n");
  // Widths are the cells' bytes, padding their code points: "Café" takes
  // five bytes and gets six blanks.
  EXPECT_EQ(FormatColumns({{"Caf\u00e9", "x"}, {"Tea", "y"}}),
            "  Caf\u00e9      x\n"
            "  Tea       y\n");
  EXPECT_EQ(FormatColumns({}), "");
}

// What fits keeps the plan's layout; a narrow terminal gets columns two
// blanks apart and titles shortened in the middle until the widest row
// fits, colours taking no room.
TEST(FitColumns, KeepsTheLayoutThatFitsAndTightensForANarrowTerminal) {
  const std::string download = "\x1b[32mdownload\x1b[0m";
  const std::vector<std::vector<std::string>> rows{{"Bench bench-dep-001", "2.0.0", "0.02 MiB  " + download},
                                                   {"Bench root", "1.0.0", "0.02 MiB  " + download}};
  EXPECT_EQ(WidestLine("ab\n\x1b[1mabcd\x1b[0m\n\u4e2d\n"), 4U);
  EXPECT_EQ(FitColumns(rows, 80), FormatColumns(rows));
  EXPECT_EQ(FitColumns(rows, 40), "  Bench\u2026p-001  2.0.0  0.02 MiB  " + download +
                                      "\n"
                                      "  Bench root   1.0.0  0.02 MiB  " +
                                      download + "\n");
  // Tighter still, titles stop at a few characters and the rows are left
  // for the terminal to wrap.
  EXPECT_EQ(FitColumns(rows, 20), "  Benc\u2026-001  2.0.0  0.02 MiB  " + download +
                                      "\n"
                                      "  Benc\u2026root  1.0.0  0.02 MiB  " +
                                      download + "\n");
}

}  // namespace
}  // namespace lumvex
