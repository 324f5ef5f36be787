#include <gtest/gtest.h>

#include "support/binary_runner.h"
#include "support/temp_dir.h"

namespace lumvex::cli {
namespace {

using testing::RunLumvex;
using testing::TempDir;

TEST(Binary, ErrorsGoToStandardOutputWithExitCode2) {
  TempDir dir;
  const auto result = RunLumvex({"add", "sodium"}, dir.Path());
  EXPECT_EQ(result.out, "No lumvex.toml in current directory\nUnexpected error: no manifest\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 2);
}

TEST(Binary, SuccessfulCommandsExitWithZero) {
  TempDir dir;
  const auto noArgs = RunLumvex({}, dir.Path());
  EXPECT_EQ(noArgs.exitCode, 0);
  EXPECT_TRUE(noArgs.out.starts_with("Lumvex is a minecraft project manager\n"));

  const auto doctor = RunLumvex({"doctor"}, dir.Path());
  EXPECT_EQ(doctor.out, "");
  EXPECT_EQ(doctor.exitCode, 0);

  const auto version = RunLumvex({"version"}, dir.Path());
  EXPECT_TRUE(version.out.starts_with("Version: 0.0.1\n"));
  EXPECT_EQ(version.exitCode, 0);
}

TEST(Binary, UnknownCommandIsOneErrorLine) {
  TempDir dir;
  const auto result = RunLumvex({"bogus"}, dir.Path());
  EXPECT_EQ(result.out, "Unexpected error: unknown command \"bogus\" for \"lumvex\"\n");
  EXPECT_EQ(result.exitCode, 2);
}

}  // namespace
}  // namespace lumvex::cli
