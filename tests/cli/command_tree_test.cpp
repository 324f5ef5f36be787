/*
 * Runs whole lumvex command lines inside the test process and compares the printed text and exit
 * code with literals, so a change of wording, order or spacing in the command tree shows up here.
 * Together the cases pin the order in which a command line is judged: flags first, then a request
 * for help, then the argument count, and last the search for lumvex.toml. Tests that expect the
 * missing-manifest message keep a ProjectDir alive throughout, since that message depends on the
 * current directory.
 */
#include <gtest/gtest.h>

#include "support/run_in_process.h"
#include "support/temp_dir.h"

namespace lumvex::cli {
namespace {

using testing::ProjectDir;
using testing::RunInProcess;

// The manifest message doubles as proof that a command was found and its argument rule was met:
// "rm" alone stops at the count, while "rm sodium" gets as far as the missing lumvex.toml. An
// unknown word gets a suggestion only when a command is close to it: "ad" is offered "add",
// "frobnicate" nothing.
TEST(CommandTree, DispatchOutcomes) {
  struct Case {
    // The first word labels a failure, so a case needs at least one.
    std::vector<std::string> args;
    std::string out;
    int exitCode;
  };
  ProjectDir dir;  // no lumvex.toml here
  const Case cases[] = {
      {{"doctor"}, "No lumvex.toml in current directory\nUnexpected error: no manifest\n", 2},
      {{"install"}, "No lumvex.toml in current directory\nUnexpected error: no manifest\n", 2},
      {{"sync"}, "No lumvex.toml in current directory\nUnexpected error: no manifest\n", 2},
      {{"update"}, "No lumvex.toml in current directory\nUnexpected error: no manifest\n", 2},
      {{"outdated"}, "No lumvex.toml in current directory\nUnexpected error: no manifest\n", 2},
      {{"rm"}, "Unexpected error: requires at least 1 arg(s), only received 0\n", 2},
      {{"rm", "sodium"}, "No lumvex.toml in current directory\nUnexpected error: no manifest\n", 2},
      {{"frobnicate"}, "Unexpected error: unknown command \"frobnicate\" for \"lumvex\"\n", 2},
      {{"ad"}, "Unexpected error: unknown command \"ad\" for \"lumvex\"; did you mean \"add\"?\n", 2},
      {{"add"}, "Unexpected error: requires at least 1 arg(s), only received 0\n", 2},
      {{"add", "sodium"}, "No lumvex.toml in current directory\nUnexpected error: no manifest\n", 2},
      {{"search"}, "No lumvex.toml in current directory\nUnexpected error: no manifest\n", 2},
      // A repeated flag is no error (its last value wins).
      {{"search", "-l", "5", "-l", "2", "zzz"},
       "No lumvex.toml in current directory\nUnexpected error: no manifest\n",
       2},
  };
  for (const auto& c : cases) {
    const auto result = RunInProcess(c.args);
    EXPECT_EQ(result.out, c.out) << c.args.front();
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args.front();
    // Errors are expected in out, so err stays empty for failing commands too; a message moved to
    // the other stream fails here even with the right exit code.
    EXPECT_EQ(result.err, "");
  }
}

// Every flag failure in lumvex's words, on one line naming the flag and what
// it takes; checked before help is shown and before the manifest is looked
// for.
TEST(CommandTree, FlagErrors) {
  // Needed for the accepted values at the end: they show they passed by reaching the
  // missing-manifest message.
  ProjectDir dir;
  // Names the same flags in the same order as the help page for search expected further down, so a
  // new flag on search has to be added in both places.
  const std::string searchFlags =
      "search takes --help, --yes, --force, --verbose, --no-cache, --index, --offset or --limit";
  // For values that were given but refused; the refused text follows in quotes, so "-l-1" ends in
  // "-1". A value left out has a message of its own.
  const std::string limit = "flag --limit takes a whole number from 0 to 100, not ";
  // A known flag is reported by its long name even when typed short, and an unknown one without
  // its value: "--bogus=1" becomes "--bogus". Limits are probed just past their ends, with 101 and
  // 4294967296. In "-l --index newest" the next flag is not swallowed, so the value counts as
  // missing, whereas "--offset -1" does take "-1" and refuses it for its range.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"search", "--limit", "300"}, limit + "\"300\""},
      {{"search", "-l", "101", "-h"}, limit + "\"101\""},
      {{"search", "--limit=abc"}, limit + "\"abc\""},
      {{"search", "-l-1"}, limit + "\"-1\""},
      {{"search", "--limit"}, "flag --limit needs a value: a whole number from 0 to 100"},
      {{"search", "-l", "--index", "newest"}, "flag --limit needs a value: a whole number from 0 to 100"},
      {{"search", "--offset", "-1"}, "flag --offset takes a whole number from 0 to 4294967295, not \"-1\""},
      {{"search", "-o", "4294967296"}, "flag --offset takes a whole number from 0 to 4294967295, not \"4294967296\""},
      {{"search", "-i", "best"},
       "flag --index takes one of relevance, downloads, follows, newest or updated, not \"best\""},
      {{"search", "--help=yes"}, "flag --help takes no value, not \"yes\""},
      {{"search", "--bogus"}, "unknown flag \"--bogus\": " + searchFlags},
      {{"search", "--bogus=1", "-h"}, "unknown flag \"--bogus\": " + searchFlags},
      {{"search", "--help", "-x"}, "unknown flag \"-x\": " + searchFlags},
      {{"list", "--fix"}, "unknown flag \"--fix\": list takes --help, --tree or --json"},
      {{"--bogus"}, "unknown flag \"--bogus\": lumvex takes --help or --version"},
  };
  for (const auto& [args, message] : cases) {
    const auto result = RunInProcess(args);
    // The last word is the label here, because the first one is "search" in most of the cases.
    EXPECT_EQ(result.out, "Unexpected error: " + message + "\n") << args.back();
    EXPECT_EQ(result.exitCode, 2);
  }
  // Values the flags take pass on to the command.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"search", "-l", "100", "-o", "0", "-i", "newest"},
        {"search", "--limit=0", "--index=relevance", "--", "-x"}}) {
    // Both ends of the limit range, 0 and 100, are accepted. After "--" the "-x" is a free word,
    // though the cases above refuse the same text as an unknown flag.
    EXPECT_EQ(RunInProcess(args).out, "No lumvex.toml in current directory\nUnexpected error: no manifest\n");
  }
}

// The version text depends on the build, so its two spellings are compared with each other instead
// of with a literal. Leaving out the shell after "completion" is no error: the command prints its
// help and exits with 0.
TEST(CommandTree, VersionFlagAndCompletionWithoutShell) {
  const auto version = RunInProcess({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, RunInProcess({"version"}).out);
  const auto completion = RunInProcess({"completion"});
  EXPECT_EQ(completion.exitCode, 0);
  EXPECT_EQ(completion.out, RunInProcess({"completion", "--help"}).out);
  // The comparison above would also hold for two empty outputs; the opening words rule that out.
  EXPECT_TRUE(completion.out.starts_with("Generate the autocompletion script for the specified shell\n\nUsage:\n"))
      << completion.out;
}

// DispatchOutcomes sees the argument rule win while lumvex.toml is missing. Here the file exists,
// so the two tests together show that the message does not depend on a manifest being found.
TEST(CommandTree, ArgumentRuleComesBeforeTheManifestCheck) {
  ProjectDir dir;
  testing::WriteFile("lumvex.toml", "version = 1\n");
  EXPECT_EQ(RunInProcess({"add"}).out, "Unexpected error: requires at least 1 arg(s), only received 0\n");
}

// A new visible command needs its line here, in alphabetical place. The alias rm and the
// __manifest-entries command, which the completion scripts call, are left out of the list on
// purpose.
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
            "  cache       Show or tidy the download cache\n"
            "  completion  Generate the autocompletion script for the specified shell\n"
            "  disable     Switch projects off and keep them installed\n"
            "  doctor      Check the installed project\n"
            "  enable      Switch disabled projects on again\n"
            "  export      Write the project as a Modrinth pack (.mrpack)\n"
            "  help        Help about any command\n"
            "  import      Create a project from a Modrinth pack (.mrpack)\n"
            "  init        Initializing a new lumvex project\n"
            "  install     Install the files lumvex.lock records\n"
            "  list        List the installed packages\n"
            "  migrate     Move the project to another Minecraft version\n"
            "  outdated    List the packages that have a newer version\n"
            "  remove      Remove projects and what only they needed\n"
            "  scan        Name the Modrinth project of each file in the mods (or plugins) folder\n"
            "  search      Search a Modrinth project\n"
            "  sync        Make lumvex.lock and the files match lumvex.toml\n"
            "  update      Move projects to their newest compatible versions\n"
            "  version     Show the version and build of lumvex\n"
            "\n"
            "Flags:\n"
            "  -h, --help   help for lumvex\n"
            "  --version    version for lumvex\n"
            "\n"
            "Use \"lumvex [command] --help\" for more information about a command.\n");
  // No words at all, --help and the help command must lead to the same page.
  EXPECT_EQ(RunInProcess({"--help"}).out, result.out);
  EXPECT_EQ(RunInProcess({"help"}).out, result.out);
}

TEST(CommandTree, CommandHelpShowsLongTextUsageExamplesAndFlags) {
  // A flag without a short form is not indented to line up with the other long names: --force
  // starts in the same column as -y.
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
      "  --force                replace files lumvex did not install (each kept as <name>.lumvex-old)\n"
      "  -v, --verbose          show every package of a plan, the unchanged ones too\n"
      "  --no-cache             download every file; leave the download cache alone\n"
      "  -i, --index <value>    result ordering: relevance, downloads, follows, newest or updated\n"
      "  -o, --offset <value>   offset (default 0)\n"
      "  -l, --limit <value>    limit, <=100 (default 10)\n";
  EXPECT_EQ(RunInProcess({"search", "--help"}).out, expected);
  EXPECT_EQ(RunInProcess({"search", "-h"}).out, expected);
  EXPECT_EQ(RunInProcess({"help", "search"}).out, expected);
  // Help wins over the argument rule and the pre-run check.
  EXPECT_EQ(RunInProcess({"add", "--help"}).exitCode, 0);
}

// The page is the same whichever name was typed, and its usage line shows remove, not rm.
TEST(CommandTree, AliasRunsItsCommandAndHelpNamesIt) {
  const std::string help = RunInProcess({"help", "rm"}).out;
  EXPECT_EQ(RunInProcess({"remove", "--help"}).out, help);
  EXPECT_EQ(RunInProcess({"rm", "-h"}).out, help);
  // Usage and aliases are searched for as one piece, so nothing may stand between the two
  // sections.
  EXPECT_NE(help.find("Usage:\n  lumvex remove <name> [name...]\n\nAliases:\n  remove, rm\n"), std::string::npos)
      << help;
}

// A mistyped command, also after help, is refused with the command it most
// likely meant, by the measure suggestions use everywhere.
TEST(CommandTree, MistypedCommandsAreRefusedWithTheClosestOne) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // "lsit" and "serach" are each one swap of neighbouring letters away from a command. "zzzzzz" is
  // close to none, so its message ends after the topic.
  const Case cases[] = {
      {{"lsit"}, "Unexpected error: unknown command \"lsit\" for \"lumvex\"; did you mean \"list\"?\n"},
      {{"help", "lsit"}, "Unexpected error: unknown help topic \"lsit\"; did you mean \"list\"?\n"},
      {{"help", "serach"}, "Unexpected error: unknown help topic \"serach\"; did you mean \"search\"?\n"},
      {{"help", "zzzzzz"}, "Unexpected error: unknown help topic \"zzzzzz\"\n"},
  };
  for (const Case& c : cases) {
    const auto result = RunInProcess(c.args);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.exitCode, 2);
  }
}

// Only the fixed parts are compared, since what follows the labels varies with the build. The
// version number is a literal, so raising it means changing this test too.
TEST(CommandTree, VersionPrintsFourLines) {
  const auto result = RunInProcess({"version"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.out.starts_with("Version: 0.0.1\nCompiler: GCC ")) << result.out;
  // Counting line ends also requires the last line to be closed: four lines without a final line
  // end would give 3.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 4);
  EXPECT_NE(result.out.find("\nGit commit: "), std::string::npos);
  EXPECT_NE(result.out.find("\nBuilt: "), std::string::npos);
}

}  // namespace
}  // namespace lumvex::cli
