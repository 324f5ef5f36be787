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

// The shells without a test run here get the same file names: zsh's
// _files, fish's suffix completion, PowerShell's file name completer.
TEST(Completion, OtherShellsCompleteFileNames) {
  const std::string zsh = testing::RunInProcess({"completion", "zsh"}).out;
  EXPECT_NE(zsh.find("'(-o --output)--output[the pack file (default <name>-<version>.mrpack)]:output:_files -g "
                     "\"*.mrpack\"'"),
            std::string::npos);
  EXPECT_NE(zsh.find(" '*:file:_files -g \"*.mrpack\"' ;;\n"), std::string::npos);
  const std::string fish = testing::RunInProcess({"completion", "fish"}).out;
  EXPECT_NE(fish.find("complete -c lumvex -n '__fish_seen_subcommand_from export' -s o -l output -d 'the pack file "
                      "(default <name>-<version>.mrpack)' -r -F -a '(__fish_complete_suffix .mrpack)'\n"),
            std::string::npos);
  EXPECT_NE(fish.find("complete -c lumvex -n '__fish_seen_subcommand_from import' -F -a "
                      "'(__fish_complete_suffix .mrpack)'\n"),
            std::string::npos);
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
