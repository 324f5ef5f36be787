#include <gtest/gtest.h>

#include "support/run_in_process.h"
#include "support/temp_dir.h"

namespace lumvex::cli {
namespace {

using testing::ProjectDir;
using testing::RunInProcess;

TEST(CommandTree, DispatchOutcomes) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int exitCode;
  };
  ProjectDir dir;  // no lumvex.toml here
  const Case cases[] = {
      {{"doctor"}, "", 0},
      {{"install"}, "No lumvex.toml in current directory\nUnexpected error: no manifest\n", 2},
      {{"sync"}, "", 0},
      {{"update"}, "", 0},
      {{"frobnicate"}, "Unexpected error: unknown command \"frobnicate\" for \"lumvex\"\n", 2},
      {{"ad"}, "Unexpected error: unknown command \"ad\" for \"lumvex\"; did you mean \"add\"?\n", 2},
      {{"add"}, "Unexpected error: requires at least 1 arg(s), only received 0\n", 2},
      {{"add", "sodium"}, "No lumvex.toml in current directory\nUnexpected error: no manifest\n", 2},
      {{"search"}, "No lumvex.toml in current directory\nUnexpected error: no manifest\n", 2},
      {{"search", "--limit", "300"}, "Unexpected error: --limit: Value 300 not in range 0 to 255\n", 2},
      {{"search", "--bogus"}, "Unexpected error: The following argument was not expected: --bogus\n", 2},
      // Flags are parsed before the help flag is looked at.
      {{"search", "--bogus", "-h"}, "Unexpected error: The following argument was not expected: --bogus\n", 2},
      {{"search", "--help", "--bogus"}, "Unexpected error: The following argument was not expected: --bogus\n", 2},
      {{"search", "-l", "300", "-h"}, "Unexpected error: --limit: Value 300 not in range 0 to 255\n", 2},
      // A repeated flag is no error (its last value wins).
      {{"search", "-l", "5", "-l", "2", "zzz"},
       "No lumvex.toml in current directory\nUnexpected error: no manifest\n",
       2},
  };
  for (const auto& c : cases) {
    const auto result = RunInProcess(c.args);
    EXPECT_EQ(result.out, c.out) << c.args.front();
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args.front();
    EXPECT_EQ(result.err, "");
  }
}

TEST(CommandTree, ArgumentRuleComesBeforeTheManifestCheck) {
  ProjectDir dir;
  testing::WriteFile("lumvex.toml", "version = 1\n");
  EXPECT_EQ(RunInProcess({"add"}).out, "Unexpected error: requires at least 1 arg(s), only received 0\n");
}

TEST(CommandTree, RootHelpListsCommandsSortedByName) {
  const auto result = RunInProcess({});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "Lumvex is a minecraft project manager\n"
            "\n"
            "Usage:\n"
            "  lumvex [command]\n"
            "\n"
            "Available Commands:\n"
            "  add         Add a Modrinth project\n"
            "  completion  Generate the autocompletion script for the specified shell\n"
            "  doctor\n"
            "  help        Help about any command\n"
            "  init        Initializing a new lumvex project\n"
            "  install     Install the files lumvex.lock records\n"
            "  scan\n"
            "  search      Search a Modrinth project\n"
            "  sync\n"
            "  update\n"
            "  version\n"
            "\n"
            "Flags:\n"
            "  -h, --help   help for lumvex\n"
            "\n"
            "Use \"lumvex [command] --help\" for more information about a command.\n");
  EXPECT_EQ(RunInProcess({"--help"}).out, result.out);
  EXPECT_EQ(RunInProcess({"help"}).out, result.out);
}

TEST(CommandTree, CommandHelpShowsLongTextUsageExamplesAndFlags) {
  const std::string expected =
      "Search Modrinth projects by query.\n"
      "If no query is provided, starts an interactive search.\n"
      "\n"
      "Usage:\n"
      "  lumvex search [query]\n"
      "\n"
      "Examples:\n"
      "  lumvex search\n"
      "  lumvex search Sodium\n"
      "\n"
      "Flags:\n"
      "  -h, --help             help for search\n"
      "  -y, --yes              answer every confirmation with its default\n"
      "  -i, --index <value>    result ordering\n"
      "  -o, --offset <value>   offset (default 0)\n"
      "  -l, --limit <value>    limit, <=100 (default 0)\n";
  EXPECT_EQ(RunInProcess({"search", "--help"}).out, expected);
  EXPECT_EQ(RunInProcess({"search", "-h"}).out, expected);
  EXPECT_EQ(RunInProcess({"help", "search"}).out, expected);
  // Help wins over the argument rule and the pre-run check.
  EXPECT_EQ(RunInProcess({"add", "--help"}).exitCode, 0);
}

TEST(CommandTree, VersionPrintsFourLines) {
  const auto result = RunInProcess({"version"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.out.starts_with("Version: 0.0.1\nCompiler: GCC ")) << result.out;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 4);
  EXPECT_NE(result.out.find("\nGit commit: "), std::string::npos);
  EXPECT_NE(result.out.find("\nBuilt: "), std::string::npos);
}

}  // namespace
}  // namespace lumvex::cli
