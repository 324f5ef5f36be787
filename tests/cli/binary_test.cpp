/*
 * Runs the lumvex binary in a temporary folder and checks what a shell would see: its output and
 * its exit code. Runs share only the files in that folder, so a test leads the program from one
 * state to the next by writing lumvex.toml or lumvex.lock between them. Errors are expected on
 * standard output with exit code 2, as plain text or, under --json, as a JSON document.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/binary_runner.h"
#include "support/manifest_text.h"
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
  // The expected number is read from the file that LUMVEX_VERSION_FILE names, so a new version
  // needs no change here.
  EXPECT_TRUE(version.out.starts_with("Version: " + testing::ReadFile(LUMVEX_VERSION_FILE))) << version.out;
  EXPECT_EQ(version.exitCode, 0);

  testing::WriteFile(dir.Path() / "lumvex.toml", testing::ManifestText({.name = "P"}));
  const auto healthy = RunLumvex({"doctor"}, dir.Path());
  EXPECT_EQ(healthy.out, "Healthy: 0 packages checked.\n");
  EXPECT_EQ(healthy.exitCode, 0);

  // The manifest now names a package while there is no lock yet. That is a finding of the check,
  // not a failure of the program, so the exit code is 1.
  testing::WriteFile(dir.Path() / "lumvex.toml",
                     testing::ManifestText({.name = "P"}, "sodium = { project_id = 'AANobbMI', version = '*' }\n"));
  const auto finding = RunLumvex({"doctor"}, dir.Path());
  EXPECT_EQ(finding.out,
            "not-locked: lumvex.toml names sodium, which lumvex.lock does not hold (run lumvex sync)\n"
            "1 problem found; 0 packages checked.\n");
  EXPECT_EQ(finding.exitCode, 1);

  // The finding from before still stands, but a lock that cannot be read outranks it: the run ends
  // with 2, not 1.
  testing::WriteFile(dir.Path() / "lumvex.lock", "version = 'one'\n");
  const auto broken = RunLumvex({"doctor"}, dir.Path());
  EXPECT_TRUE(broken.out.starts_with("Unexpected error: lumvex.lock:1:")) << broken.out;
  EXPECT_EQ(broken.exitCode, 2);
}

// A project file nested without end is refused by name before it is
// parsed, by every command that reads it, instead of ending the process.
TEST(Binary, AProjectFileNestedTooDeepIsOneErrorLine) {
  // Builds one table header of 40001 dotted names, each a level deeper than the one before.
  std::string header = "[";
  for (int i = 0; i < 40000; ++i) header += "a.";
  header += "a]\n";
  const std::string manifest = testing::ManifestText({.name = "P"});
  for (const std::string file : {"lumvex.toml", "lumvex.lock"}) {
    TempDir dir;
    // The deep header follows valid text in the file under test. When that is the lock, the
    // manifest stays sound, so that the error can only come from the lock.
    testing::WriteFile(dir.Path() / "lumvex.toml", manifest + (file == "lumvex.toml" ? header : ""));
    if (file == "lumvex.lock") testing::WriteFile(dir.Path() / "lumvex.lock", "version = 1\n" + header);
    const int line = file == "lumvex.toml" ? 7 : 2;
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"doctor"}, {"doctor", "--fix", "-y"}, {"install", "-y"}}) {
      const auto result = RunLumvex(command, dir.Path());
      // The column follows from the limit: the bracket takes column 1 and each "a." two more, so
      // the 64th name is at column 128 and the dot that leads on to level 65 at 1 + 64 * 2 = 129.
      EXPECT_EQ(result.out, "Unexpected error: " + file + ":" + std::to_string(line) +
                                ":129: tables and values nest deeper than 64 levels\n")
          << command.front();
      EXPECT_EQ(result.exitCode, 2);
    }
  }
}

// A lock package without its digest would make every file at its path
// look intact: doctor refuses the lock instead of calling it healthy.
TEST(Binary, ALockPackageWithoutADigestIsOneErrorLine) {
  TempDir dir;
  testing::WriteFile(dir.Path() / "lumvex.toml",
                     testing::ManifestText({.name = "P"}, "sodium = { project_id = 'AANobbMI', version = '*' }\n"));
  testing::WriteFile(dir.Path() / "lumvex.lock",
                     "version = 1\n\n[[package]]\nname = 'Sodium'\nsource = 'modrinth'\nproject_id = 'AANobbMI'\n"
                     "version = '0.6.0'\ntype = 'mod'\npath = 'mods/sodium.jar'\nsize = 8\nsha512 = ''\n"
                     "direct = true\n");
  // The content has exactly the 8 bytes that the lock records, so a comparison of sizes would find
  // nothing wrong; only a digest could tell.
  testing::WriteFile(dir.Path() / "mods/sodium.jar", "tampered");
  const auto doctor = RunLumvex({"doctor"}, dir.Path());
  EXPECT_EQ(doctor.out,
            "Unexpected error: lumvex.lock:3:1: package \"Sodium\": sha512 is not 128 hexadecimal digits\n");
  EXPECT_EQ(doctor.exitCode, 2);
}

// A run that asked for JSON fails with one JSON document too, outside a
// project as well as on a file it cannot read.
TEST(Binary, AJsonRunFailsWithOneJsonDocument) {
  TempDir dir;
  for (const std::string command : {"list", "outdated", "doctor"}) {
    const auto outside = RunLumvex({command, "--json"}, dir.Path());
    // The hint is a field of the same object, so the output stays a single document that a parser
    // can read whole.
    EXPECT_EQ(outside.out,
              "{\"error\":\"no manifest\",\"note\":\"Run lumvex init to start a project here, or cd to one.\"}\n")
        << command;
    EXPECT_EQ(outside.exitCode, 2);
  }
  // A valid manifest is needed to get past the "no manifest" error and reach the broken lock.
  testing::WriteFile(dir.Path() / "lumvex.toml",
                     "version = 1\n\n[project]\nname = 'P'\nminecraft = '1.21.1'\nplatform = 'fabric'\n");
  testing::WriteFile(dir.Path() / "lumvex.lock", "version = 'one'\n");
  const auto broken = RunLumvex({"list", "--json"}, dir.Path());
  // Column 11 is the opening quote of the value: "version" takes columns 1 to 7, and " = " takes 8
  // to 10.
  EXPECT_EQ(broken.out, "{\"error\":\"lumvex.lock:1:11: version: expected an integer, found string\"}\n");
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
