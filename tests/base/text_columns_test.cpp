#include "base/text_columns.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lumvex
