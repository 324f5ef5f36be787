#include <gtest/gtest.h>

#include <cstdio>

#include "support/binary_runner.h"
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

// Drives an interactive zsh on a pseudo-terminal (zpty): the completion
// system, the script ($1) and the setup ($3) loaded, the line ($2) typed
// and completed with Tab. Every candidate the completion functions add is
// written down on the way (a compadd that records what matched), then
// printed sorted, one a line.
constexpr std::string_view kZshDriver = R"(zmodload zsh/zpty
hits=$(mktemp)
zpty -b z zsh -f -i
zpty -w z "PS1='' PS2='' LISTMAX=1000000; autoload -Uz compinit; compinit -u -D"
zpty -w z "source ${(q)1}; $3"
zpty -w z "compadd() { if [[ \" \$* \" == *' '-[OAD]' '* ]]; then builtin compadd \"\$@\"; return; fi; local -a found; builtin compadd -O found \"\$@\"; (( \$#found )) && print -rl -- \$found >> ${(q)hits}; builtin compadd \"\$@\"; }"
zpty -w z "print -r -- 'RE''ADY'"
zpty -r z line '*READY*'
zpty -w -n z "$2"$'\t'
zpty -w z $'\C-u'"print -r -- 'END''MARK'"
zpty -r z line '*ENDMARK*'
zpty -d z
sort -u $hits
rm -f $hits
)";

// The candidates, one a line, as one line of words.
std::string joinedLines(const std::string& lines) {
  std::string words;
  std::size_t start = 0;
  for (std::size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
    words += (words.empty() ? "" : " ") + lines.substr(start, end - start);
  }
  return words;
}

// What zsh offers for `line` in `dir` with the generated script.
std::string zshComplete(const std::filesystem::path& script, const std::string& line, const std::filesystem::path& dir,
                        const std::string& setup = "") {
  const std::filesystem::path driver = script.parent_path() / "drive.zsh";
  testing::WriteFile(driver, std::string(kZshDriver));
  const auto result =
      testing::RunProgram({"timeout", "20", "zsh", "-f", driver.string(), script.string(), line, setup}, dir);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return joinedLines(result.out);
}

// What fish offers for `line` in `dir` with the generated script, without
// the descriptions.
std::string fishComplete(const std::filesystem::path& script, const std::string& line, const std::filesystem::path& dir,
                         const std::string& setup = "") {
  const auto result = testing::RunProgram(
      {"fish", "--no-config", "-c", "source $argv[1]; " + setup + "; complete -C $argv[2]", script.string(), line},
      dir);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::string candidates;
  std::size_t start = 0;
  for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string entry = result.out.substr(start, end - start);
    candidates += entry.substr(0, entry.find('\t')) + "\n";
  }
  return joinedLines(candidates);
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
  EXPECT_EQ(complete(script, "lumvex completion \"\"", 2), "bash fish powershell zsh\n");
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

// Packs complete by file name, with the folders that lead to them; a flag
// value that is free text completes nothing.
TEST(Completion, BashCompletesFileNames) {
  testing::ProjectDir dir;
  const auto script = dir.Path() / "lumvex.bash";
  testing::WriteFile(script, testing::RunInProcess({"completion", "bash"}).out);
  testing::WriteFile("pack.mrpack", "");
  testing::WriteFile("notes.txt", "");
  std::filesystem::create_directory("packs");
  const std::string inDir = "cd " + dir.Path().string() + "; ";

  EXPECT_EQ(complete(script, "lumvex import \"\"", 2, inDir), "packs pack.mrpack\n");
  EXPECT_EQ(complete(script, "lumvex import p", 2, inDir), "packs pack.mrpack\n");
  EXPECT_EQ(complete(script, "lumvex export -o \"\"", 3, inDir), "packs pack.mrpack\n");
  EXPECT_EQ(complete(script, "lumvex export --output pa", 3, inDir), "packs pack.mrpack\n");
  EXPECT_EQ(complete(script, "lumvex export --include n", 3, inDir), "notes.txt\n");
  EXPECT_EQ(complete(script, "lumvex import --dir \"\"", 3, inDir), "\n");
  EXPECT_EQ(complete(script, "lumvex import --s", 2, inDir), "--side\n");
}

// zsh and fish, run here as a user runs them, offer what bash offers:
// commands, flags (after free words too), fixed values, the manifest's
// entries from the program, and packs by file name with the folders that
// lead to them.
TEST(Completion, ZshAndFishCompleteAsBashDoes) {
  testing::ProjectDir dir;
  const auto zsh = dir.Path() / "lumvex.zsh";
  const auto fish = dir.Path() / "lumvex.fish";
  testing::WriteFile(zsh, testing::RunInProcess({"completion", "zsh"}).out);
  testing::WriteFile(fish, testing::RunInProcess({"completion", "fish"}).out);
  testing::WriteFile("pack.mrpack", "");
  testing::WriteFile("notes.txt", "");
  std::filesystem::create_directory("packs");
  // The entries come from the program itself, here a stand-in that
  // answers like the hidden command.
  const std::string zshStandIn = R"(lumvex() { [[ $1 == __manifest-entries ]] && print -l fabric-api sodium; })";
  const std::string fishStandIn =
      R"(function lumvex; test "$argv[1]" = __manifest-entries; and printf 'fabric-api\nsodium\n'; end)";
  struct Case {
    std::string line;
    std::string zsh;
    std::string fish;
  };
  const std::vector<Case> cases = {
      {"lumvex se", "search", "search"},
      {"lumvex s", "scan search sync", "scan search sync"},
      {"lumvex search fabric --l", "--limit", "--limit"},
      {"lumvex add sodium --with", "--with-optional", "--with-optional"},
      {"lumvex completion ", "bash fish powershell zsh", "bash fish powershell zsh"},
      {"lumvex search --index ", "downloads follows newest relevance updated",
       "downloads follows newest relevance updated"},
      {"lumvex search --limit ", "", ""},
      {"lumvex rm ", "fabric-api sodium", "fabric-api sodium"},
      {"lumvex update sodium f", "fabric-api", "fabric-api"},
      {"lumvex import ", "pack.mrpack packs", "pack.mrpack packs/"},
      {"lumvex import p", "pack.mrpack packs", "pack.mrpack packs/"},
      {"lumvex export -o ", "pack.mrpack packs", "pack.mrpack packs/"},
      {"lumvex export --include n", "notes.txt", "notes.txt"},
      {"lumvex import --dir ", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zshComplete(zsh, c.line, dir.Path(), zshStandIn), c.zsh) << "zsh: " << c.line;
    EXPECT_EQ(fishComplete(fish, c.line, dir.Path(), fishStandIn), c.fish) << "fish: " << c.line;
  }
}

// PowerShell, which is not run here, gets the same file names from its
// file name completer.
TEST(Completion, PowerShellCompletesFileNames) {
  const std::string powershell = testing::RunInProcess({"completion", "powershell"}).out;
  EXPECT_TRUE(
      powershell.starts_with("# PowerShell completion for lumvex\n"
                             "Register-ArgumentCompleter -Native -CommandName 'lumvex', 'lumvex.exe'"));
  EXPECT_NE(powershell.find("ValueFiles = @{'-o' = '*.mrpack'; '--output' = '*.mrpack'; '--include' = '*'}"),
            std::string::npos);
  EXPECT_NE(powershell.find("Values = @{'--side' = @('client', 'server')}; ValueFiles = @{}; Words = @(); "
                            "Entries = $false; Files = '*.mrpack' }"),
            std::string::npos);
  EXPECT_NE(powershell.find("    'rm' = @{"), std::string::npos);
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
  for (const std::string shell : {"bash", "zsh", "fish", "powershell"}) {
    const auto result = testing::RunInProcess({"completion", shell});
    EXPECT_EQ(result.exitCode, 0) << shell;
    EXPECT_NE(result.out.find("search"), std::string::npos) << shell;
    EXPECT_NE(result.out.find("limit"), std::string::npos) << shell;
  }
  EXPECT_EQ(testing::RunInProcess({"completion", "tcsh"}).out,
            "Unexpected error: unsupported shell \"tcsh\": choose bash, zsh, fish or powershell\n");
}

}  // namespace
}  // namespace lumvex::cli
