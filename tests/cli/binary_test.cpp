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

// The program's exit codes: 0 done, 1 a check found something, 2 an error.
TEST(Binary, ExitCodes) {
  TempDir dir;
  const auto noArgs = RunLumvex({}, dir.Path());
  EXPECT_EQ(noArgs.exitCode, 0);
  EXPECT_TRUE(noArgs.out.starts_with("Lumvex is a minecraft project manager\n"));

  const auto version = RunLumvex({"version"}, dir.Path());
  EXPECT_TRUE(version.out.starts_with("Version: " + testing::ReadFile(LUMVEX_VERSION_FILE))) << version.out;
  EXPECT_EQ(version.exitCode, 0);

  testing::WriteFile(dir.Path() / "lumvex.toml",
                     "version = 1\n\n[project]\nname = 'P'\nminecraft = '1.21.1'\nplatform = 'fabric'\n");
  const auto healthy = RunLumvex({"doctor"}, dir.Path());
  EXPECT_EQ(healthy.out, "Healthy: 0 packages checked.\n");
  EXPECT_EQ(healthy.exitCode, 0);

  testing::WriteFile(dir.Path() / "lumvex.toml",
                     "version = 1\n\n[project]\nname = 'P'\nminecraft = '1.21.1'\nplatform = 'fabric'\n\n"
                     "[dependencies]\nsodium = { project_id = 'AANobbMI', version = '*' }\n");
  const auto finding = RunLumvex({"doctor"}, dir.Path());
  EXPECT_EQ(finding.out,
            "not-locked: lumvex.toml names sodium, which lumvex.lock does not hold (run lumvex sync)\n"
            "1 problem found; 0 packages checked.\n");
  EXPECT_EQ(finding.exitCode, 1);

  testing::WriteFile(dir.Path() / "lumvex.lock", "version = 'one'\n");
  const auto broken = RunLumvex({"doctor"}, dir.Path());
  EXPECT_TRUE(broken.out.starts_with("Unexpected error: lumvex.lock:1:")) << broken.out;
  EXPECT_EQ(broken.exitCode, 2);
}

TEST(Binary, UnknownCommandIsOneErrorLine) {
  TempDir dir;
  const auto result = RunLumvex({"bogus"}, dir.Path());
  EXPECT_EQ(result.out, "Unexpected error: unknown command \"bogus\" for \"lumvex\"\n");
  EXPECT_EQ(result.exitCode, 2);
}

}  // namespace
}  // namespace lumvex::cli
