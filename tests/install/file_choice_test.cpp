/*
 * Tests how one file is picked from a version that has several. choose() runs
 * selectApplicableFile() on a console made of string streams and returns the picked name, the
 * error and the printed text, so a test can tell a silent choice from an asked one.
 */
#include "install/file_choice.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lumvex::install {
namespace {

modrinth::VersionFiles file(const std::string& name, bool primary) {
  modrinth::VersionFiles f;
  f.Filename = name;
  f.Primary = primary;
  return f;
}

struct Choice {
  std::string chosen;  // empty: failed
  std::string error;
  std::string out;
};

// The input string stands for what the user types. The pick is read back from plan.File, where
// selectApplicableFile() puts it; on failure the name is expected to be empty.
Choice choose(std::vector<modrinth::VersionFiles> files, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  prompt::Console console(in, out, err);
  PackagePlan plan;
  plan.Project.Project.Title = "Sky HUD";
  plan.Project.Version.VersionNumber = "2.3.0";
  plan.Project.Version.Files = std::move(files);
  const auto result = selectApplicableFile(console, plan);
  return {plan.File.Filename, result ? "" : result.error().Message(), out.str()};
}

TEST(FileChoice, UnambiguousFilesAreTakenWithoutAQuestion) {
  EXPECT_EQ(choose({file("only.jar", false)}, "").chosen, "only.jar");
  const auto primary = choose({file("a.jar", false), file("b.jar", true), file("c.jar", false)}, "");
  EXPECT_EQ(primary.chosen, "b.jar");
  EXPECT_EQ(primary.out, "");
  // An answer is waiting in the input, yet the empty output shows that no question is asked when
  // there is nothing to choose.
  const auto none = choose({}, "1\n");
  EXPECT_EQ(none.error, R"(version "2.3.0" has no files)");
  EXPECT_EQ(none.out, "");
}

TEST(FileChoice, AmbiguousFilesAreAskedFor) {
  const std::string menu =
      "Version 2.3.0 of Sky HUD provides multiple files:\n"
      "  [1] a.jar\n"
      "  [2] b.jar\n"
      "Select file: ";
  struct Case {
    std::vector<modrinth::VersionFiles> files;
    std::string input, chosen, error;
  };
  const std::vector<modrinth::VersionFiles> noPrimary{file("a.jar", false), file("b.jar", false)};
  const std::vector<modrinth::VersionFiles> twoPrimaries{file("a.jar", true), file("b.jar", true)};
  // Two primary files are as ambiguous as none. The menu counts from 1, so 0 and 3 are out of
  // range for two files, while 256 already fails when the number is parsed and gets a different
  // error.
  const Case cases[] = {
      {noPrimary, "2\n", "b.jar", ""},
      {twoPrimaries, "1\n", "a.jar", ""},
      {noPrimary, "0\n", "", "selection must be between 1 and 2"},
      {noPrimary, "3\n", "", "selection must be between 1 and 2"},
      {twoPrimaries, "256\n", "", R"(parse number "256": value out of range)"},
  };
  for (const auto& c : cases) {
    const auto result = choose(c.files, c.input);
    EXPECT_EQ(result.out, menu);
    EXPECT_EQ(result.chosen, c.chosen) << c.input;
    EXPECT_EQ(result.error, c.error) << c.input;
  }
}

}  // namespace
}  // namespace lumvex::install
