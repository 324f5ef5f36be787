#include <gtest/gtest.h>

#include "base/run_lock.h"
#include "cli_fixture.h"
#include "support/shown_path.h"

namespace lumvex::cli {
namespace {

using testing::WriteFile;

class DoctorTest : public testing::CommandTest {
 protected:
  DoctorTest() : CommandTest({}) {}
};

// A temporary file is an interrupted run's leftover only while no run holds
// the project; during one it is that run's own, and doctor says so.
TEST_F(DoctorTest, ARunningRunIsToldFromAnInterruptedOne) {
  WriteFile("mods/.lumvex-download-abc", "partial");
  {
    const auto held = RunLock::TryTake(".");
    ASSERT_TRUE(held && *held);
    const auto running = Run({"doctor"});
    EXPECT_EQ(running.out,
              "running: another lumvex command is changing this project now; its temporary files are not leftovers "
              "(run doctor again when it has ended)\n"
              "1 problem found; 0 packages checked.\n");
  }
  const auto interrupted = Run({"doctor"});
  EXPECT_NE(interrupted.out.find("leftover: " + testing::ShownPath("mods/.lumvex-download-abc") +
                                 " is a temporary file an interrupted run left\n"),
            std::string::npos)
      << interrupted.out;
}

}  // namespace
}  // namespace lumvex::cli
