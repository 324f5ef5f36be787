#include "install/plan_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "support/shown_path.h"

namespace lumvex::install {
namespace {

PackagePlan planOf(const std::string& title, const std::string& version, std::int64_t size, bool download) {
  PackagePlan plan;
  plan.Project.Project.Title = title;
  plan.Project.Version.VersionNumber = version;
  plan.File.Size = size;
  plan.Download = download;
  return plan;
}

struct Asked {
  Result<bool> answer;
  std::string out;
};

Asked ask(const std::vector<PackagePlan>& plans, const std::string& input, const RemovalPlan& removals = {},
          bool dryRun = false) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  prompt::Console console(in, out, err);
  Result<bool> answer = ConfirmPlan(console, plans, removals, {.dryRun = dryRun});
  return {std::move(answer), out.str()};
}

// Widths are measured in bytes but filled in code points, so a title with
// characters of several bytes gets more blanks than it needs.
TEST(PlanTable, WidthsCountBytesAndPaddingCountsCodePoints) {
  const Asked asked =
      ask({planOf("Caf\u00e9 \u00c9t\u00e9", "2.0-\u03b2", 1572864, true), planOf("Zed", "1", 5000, false)}, "\n");
  ASSERT_TRUE(asked.answer.has_value());
  EXPECT_TRUE(*asked.answer);
  // Title: 11 bytes, 8 code points, width 15. Version: 6 bytes, 5 code points, width 10.
  EXPECT_EQ(asked.out,
            "Packages (2)\n"
            "  Caf\u00e9 \u00c9t\u00e9        2.0-\u03b2      1.50 MiB  download\n"
            "  Zed             1          0.00 MiB  reuse\n"
            "Total download size: 1.50 MiB\n"
            "Proceed? [Y/n] ");
}

// Removed files get their own block in the same column rule, and changed
// files that stay a line each, both before the total.
TEST(PlanTable, RemovesAndKeptFilesComeBeforeTheTotal) {
  const RemovalPlan removals{
      .removes = {{"Beta Library", "0.100.1", "mods/beta-library-0.100.1.jar"}, {"Old\x1b[2J", "1", "mods/old.jar"}},
      .changed = {"mods/edited.jar"}};
  const Asked asked = ask({planOf("Beta Library", "0.99.0", 524288, true)}, "y\n", removals);
  EXPECT_EQ(asked.out,
            "Packages (1)\n"
            "  Beta Library     0.99.0     0.50 MiB  download\n"
            "Removes (2)\n"
            "  Beta Library     0.100.1     " +
                testing::ShownPath("mods/beta-library-0.100.1.jar") +
                "\n"
                "  Old\\x1b[2J       1           " +
                testing::ShownPath("mods/old.jar") +
                "\n"
                "Keeping " +
                testing::ShownPath("mods/edited.jar") +
                ": it changed since lumvex installed it.\n"
                "Total download size: 0.50 MiB\n"
                "Proceed? [Y/n] ");
}

TEST(PlanTable, EmptyPlanAndTheAnswers) {
  const Asked declined = ask({}, "no\n");
  ASSERT_TRUE(declined.answer.has_value());
  EXPECT_FALSE(*declined.answer);
  EXPECT_EQ(declined.out, "Packages (0)\nTotal download size: 0.00 MiB\nProceed? [Y/n] Canceled by user\n");

  const Asked dryRun = ask({planOf("Zed", "1", 5000, true)}, "y\n", {}, true);
  ASSERT_TRUE(dryRun.answer.has_value());
  EXPECT_FALSE(*dryRun.answer);
  EXPECT_EQ(dryRun.out,
            "Packages (1)\n  Zed     1     0.00 MiB  download\nTotal download size: 0.00 MiB\n"
            "Dry run: nothing was changed.\n");

  const Asked invalid = ask({}, "maybe\n");
  ASSERT_FALSE(invalid.answer.has_value());
  EXPECT_EQ(invalid.answer.error().Message(), "invalid answer. expected: y(yes) or n(no)");
}

// Sizes are as large as the service publishes them; their sum must not wrap.
TEST(PlanTable, TotalOfHugeSizesDoesNotOverflow) {
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  const Asked asked = ask({planOf("A", "1", kLargest, true), planOf("B", "1", kLargest, true)}, "n\n");
  // 2^64 bytes are 2^44 MiB.
  EXPECT_TRUE(asked.out.ends_with("Total download size: 17592186044416.00 MiB\nProceed? [Y/n] Canceled by user\n"))
      << asked.out;
}

}  // namespace
}  // namespace lumvex::install
