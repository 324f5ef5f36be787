/*
 * Generates completion scripts in process and checks what they offer. The bash script is written
 * to a temporary directory and actually run by bash through a pipe, so these tests need bash
 * installed. The zsh and fish scripts are only searched for expected words.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "support/run_in_process.h"
#include "support/temp_dir.h"

namespace lumvex::cli {
namespace {

// Asks bash to complete a command line with the generated script.
std::string complete(const std::filesystem::path& script, const std::string& words, int cword) {
  // Sets the variables bash would set itself, calls the script's function and prints the replies
  // joined by spaces. The index counts from 0, so "lumvex se" with 1 completes "se". The words sit
  // inside single quotes and must not contain one.
  const std::string command = "bash -c 'source " + script.string() + "; COMP_WORDS=(" + words +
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
  // Stops here on failure, since the cases below would otherwise source an unusable script.
  ASSERT_EQ(result.exitCode, 0);
  testing::WriteFile(script, result.out);

  EXPECT_EQ(complete(script, "lumvex se", 1), "search\n");
  EXPECT_EQ(complete(script, "lumvex s", 1), "scan search sync\n");
  EXPECT_EQ(complete(script, "lumvex search --l", 2), "--limit\n");
  EXPECT_EQ(complete(script, "lumvex search fabric -", 3), "-h --help -y --yes -i --index -o --offset -l --limit\n");
  // The quoted empty word gives index 2 an entry with nothing typed yet, so all shells are
  // offered.
  EXPECT_EQ(complete(script, "lumvex completion \"\"", 2), "bash fish zsh\n");
  EXPECT_EQ(complete(script, "lumvex help ver", 2), "version\n");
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
