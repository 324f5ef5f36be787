#include <gtest/gtest.h>

#include <cstdio>

#include "support/manifest_text.h"
#include "support/run_in_process.h"
#include "support/temp_dir.h"

namespace lumvex::cli {
namespace {

// Asks bash to complete a command line with the generated script; `setup`
// runs first.
std::string complete(const std::filesystem::path& script, const std::string& words, int cword,
                     const std::string& setup = "") {
  const std::string command = "bash -c '" + setup + "source " + script.string() + "; COMP_WORDS=(" + words +
                              "); COMP_CWORD=" + std::to_string(cword) + "; _lumvex; echo \"${COMPREPLY[*]}\"'";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  return out;
}

TEST(Completion, BashCompletesCommandsFlagsAndArguments) {
  testing::TempDir dir;
  const auto script = dir.Path() / "lumvex.bash";
  const auto result = testing::RunInProcess({"completion", "bash"});
  ASSERT_EQ(result.exitCode, 0);
  testing::WriteFile(script, result.out);

  EXPECT_EQ(complete(script, "lumvex se", 1), "search\n");
  EXPECT_EQ(complete(script, "lumvex s", 1), "scan search sync\n");
  EXPECT_EQ(complete(script, "lumvex r", 1), "remove rm\n");
  EXPECT_EQ(complete(script, "lumvex search --l", 2), "--limit\n");
  EXPECT_EQ(complete(script, "lumvex search fabric -", 3),
            "-h --help -y --yes --force -v --verbose --no-cache -i --index -o --offset -l --limit\n");
  EXPECT_EQ(complete(script, "lumvex completion \"\"", 2), "bash fish zsh\n");
  EXPECT_EQ(complete(script, "lumvex help ver", 2), "version\n");
  EXPECT_EQ(complete(script, "lumvex --v", 1), "--version\n");
}

TEST(Completion, BashCompletesFlagValuesAndManifestEntries) {
  testing::TempDir dir;
  const auto script = dir.Path() / "lumvex.bash";
  testing::WriteFile(script, testing::RunInProcess({"completion", "bash"}).out);

  EXPECT_EQ(complete(script, "lumvex search --index \"\"", 3), "relevance downloads follows newest updated\n");
  EXPECT_EQ(complete(script, "lumvex search fabric -i n", 4), "newest\n");
  EXPECT_EQ(complete(script, "lumvex search --limit \"\"", 3), "\n");
  // The entries come from the program itself, here a stand-in that
  // answers like the hidden command.
  const std::string standIn = R"(lumvex() { [[ "$1" == __manifest-entries ]] && printf "fabric-api\nsodium\n"; }; )";
  EXPECT_EQ(complete(script, "lumvex update \"\"", 2, standIn), "fabric-api sodium\n");
  EXPECT_EQ(complete(script, "lumvex update sodium f", 3, standIn), "fabric-api\n");
  EXPECT_EQ(complete(script, "lumvex rm \"\"", 2, standIn), "fabric-api sodium\n");
  EXPECT_EQ(complete(script, "lumvex rm --d", 2, standIn), "--dry-run\n");
  EXPECT_EQ(complete(script, "lumvex doctor \"\"", 2, standIn), "\n");
}

TEST(Completion, HiddenCommandListsManifestEntries) {
  testing::ProjectDir dir;
  EXPECT_EQ(testing::RunInProcess({"__manifest-entries"}).out, "");
  testing::WriteFile("lumvex.toml", testing::ManifestText({.name = "p", .side = "client"},
                                                          "sodium = \"*\"\n\"fabric-api\" = \"*\"\n"));
  const auto result = testing::RunInProcess({"__manifest-entries"});
  EXPECT_EQ(result.out, "fabric-api\nsodium\n");
  EXPECT_EQ(result.exitCode, 0);
}

TEST(Completion, EveryShellIsGeneratedAndUnknownShellFails) {
  for (const std::string shell : {"bash", "zsh", "fish"}) {
    const auto result = testing::RunInProcess({"completion", shell});
    EXPECT_EQ(result.exitCode, 0) << shell;
    EXPECT_NE(result.out.find("search"), std::string::npos) << shell;
    EXPECT_NE(result.out.find("limit"), std::string::npos) << shell;
  }
  EXPECT_EQ(testing::RunInProcess({"completion", "tcsh"}).out,
            "Unexpected error: unsupported shell \"tcsh\": choose bash, zsh or fish\n");
}

}  // namespace
}  // namespace lumvex::cli
