// A target path that holds something other than a regular file: the plan
// fails before the question, reads nothing from it and replaces nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <functional>

#include "support/install_fixture.h"

namespace lumvex::install {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

struct TargetCase {
  std::string name;
  std::function<bool()> make;  // false: this machine does not allow it
};

class TargetKindTest : public InstallTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetKindTest, PlanFailsBeforeTheQuestion) {
  fs::create_directories("mods");
  if (!GetParam().make()) GTEST_SKIP() << "cannot make a device node here (needs CAP_MKNOD)";
  addMod("A", "Alpha", "alpha.jar", "alpha");
  const TreeSnapshot before = snapshot();

  const InstallRun result = run({"A"});
  ASSERT_FALSE(result.result.has_value());
  EXPECT_EQ(result.result.error().Message(),
            "inspect existing artifact mods/alpha.jar: mods/alpha.jar is not a regular file");
  EXPECT_THAT(result.out, Not(HasSubstr("Proceed?")));
  EXPECT_EQ(snapshot(), before);
  EXPECT_THAT(fileRequests(), IsEmpty());
}

const TargetCase kTargets[] = {
    {"Directory", [] { return fs::create_directory("mods/alpha.jar"); }},
    {"Fifo", [] { return ::mkfifo("mods/alpha.jar", 0644) == 0; }},
    {"DeviceNode", [] { return ::mknod("mods/alpha.jar", S_IFCHR | 0666, makedev(1, 3)) == 0; }},
    {"SymlinkToDevice",
     [] {
       fs::create_symlink("/dev/null", "mods/alpha.jar");
       return true;
     }},
    {"SymlinkToFifo",
     [] {
       fs::create_symlink("pipe", "mods/alpha.jar");
       return ::mkfifo("mods/pipe", 0644) == 0;
     }},
    {"SymlinkToDirectory",
     [] {
       fs::create_directory("elsewhere");
       fs::create_directory_symlink("../elsewhere", "mods/alpha.jar");
       return true;
     }},
};
INSTANTIATE_TEST_SUITE_P(Cases, TargetKindTest, ::testing::ValuesIn(kTargets), CaseName());

// A link to a regular file is a file like any other: it is read for its
// digest, and reused when it matches.
TEST_F(InstallTest, SymlinkToAMatchingFileIsReused) {
  fs::create_directories("mods");
  testing::WriteFile("kept.jar", "alpha");
  fs::create_symlink("../kept.jar", "mods/alpha.jar");
  addMod("A", "Alpha", "alpha.jar", "alpha");
  const InstallRun result = run({"A"});
  ASSERT_TRUE(result.result.has_value()) << result.result.error().Message();
  EXPECT_THAT(result.out, HasSubstr("reuse\n"));
  EXPECT_THAT(fileRequests(), IsEmpty());
}

}  // namespace
}  // namespace lumvex::install
