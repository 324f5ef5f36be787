/*
 * Feeds answers to the init command as piped input and checks the prompts, the exit code and the
 * manifest left on disk. The questions come in a fixed order: name, Minecraft version, platform
 * number, platform version unless the platform is vanilla, side, and confirmation. The answers are
 * consumed line by line, so one line too many or too few shifts all later ones. ProjectDir makes a
 * new directory the working directory, which is why the manifest is read by its bare name.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/binary_runner.h"
#include "support/run_in_process.h"
#include "support/temp_dir.h"

namespace lumvex::cli {
namespace {

using testing::ProjectDir;
using testing::ReadFile;
using testing::RunInProcess;

// The prompts are joined to form the expected output. Piped answers are not echoed, so one prompt
// follows directly on the previous one without a line break.
const std::string kMenu =
    "Select platform:\n"
    "  [1] Vanilla\n"
    "  [2] Forge\n"
    "  [3] Fabric\n"
    "  [4] NeoForge\n"
    "  [5] Bukkit\n"
    "  [6] Folia\n"
    "  [7] Paper\n"
    "  [8] Spigot\n"
    "  [9] Sponge\n";
const std::string kName = "Enter project name: ";
const std::string kMinecraft = "Enter Minecraft version: ";
const std::string kPlatform = "Select platform[1-9]: ";
const std::string kPlatformVersion = "Enter platform version: ";
const std::string kSide = "Select project side([c]lient, [s]erver, [b]oth): ";
const std::string kContinue = "Continue? [y]es/[N]o:";
const std::string kAbort = "Aborting. No files created and no changes made.\n";

TEST(Init, FabricProjectThroughTheRealBinaryWithPipedAnswers) {
  ProjectDir dir;
  // The answers in order are the name, the Minecraft version, 3 for Fabric, the loader version, c
  // for client and y to confirm.
  const auto result = testing::RunLumvex({"init"}, dir.Path(), "My Pack\n1.21.1\n3\n0.16.9\nc\ny\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, kName + kMinecraft + kMenu + kPlatform + kPlatformVersion + kSide +
                            "\nReview and confirm manifest:\n"
                            "Project name: My Pack\n"
                            "Minecraft version: 1.21.1\n"
                            "Platform(loader): fabric\n"
                            "Platform version: 0.16.9\n"
                            "Side: client\n" +
                            kContinue);
  EXPECT_EQ(ReadFile("lumvex.toml"),
            "version = 1\n"
            "\n"
            "[project]\n"
            "name = 'My Pack'\n"
            "minecraft = '1.21.1'\n"
            "platform = 'fabric'\n"
            "platform_version = '0.16.9'\n"
            "side = 'client'\n");
}

// Platform 1 needs one answer fewer, and the review and the manifest have no platform version
// line. The apostrophe in the name forces double quotes, as a TOML literal string in single quotes
// cannot hold one. "YES" shows that capitals confirm too.
TEST(Init, VanillaSkipsThePlatformVersion) {
  ProjectDir dir;
  const auto result = RunInProcess({"init"}, "Realm's Edge\n1.20.1\n1\nb\nYES\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, kName + kMinecraft + kMenu + kPlatform + kSide +
                            "\nReview and confirm manifest:\n"
                            "Project name: Realm's Edge\n"
                            "Minecraft version: 1.20.1\n"
                            "Platform(loader): vanilla\n"
                            "Side: both\n" +
                            kContinue);
  EXPECT_EQ(ReadFile("lumvex.toml"),
            "version = 1\n\n[project]\nname = \"Realm's Edge\"\nminecraft = '1.20.1'\nplatform = 'vanilla'\n"
            "side = 'both'\n");
}

// The empty fourth line answers the platform version prompt. The search with a capital P targets
// the review line and does not match the prompt itself, which has a small p. "sure" counts as a
// yes.
TEST(Init, EmptyPlatformVersionIsLeftOut) {
  ProjectDir dir;
  const auto result = RunInProcess({"init"}, "P\n1.21.1\n3\n\ns\nsure\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out.find("Platform version:"), std::string::npos);
  EXPECT_EQ(ReadFile("lumvex.toml"),
            "version = 1\n\n[project]\nname = 'P'\nminecraft = '1.21.1'\nplatform = 'fabric'\nside = 'server'\n");
}

// The numbers 0, 10 and 255 are refused and 4 is taken, which makes four platform prompts. Then
// "B", "Client" and an empty line are refused and "c" is taken, which makes four side prompts.
// Side letters are thus case-sensitive.
TEST(Init, UnrecognisedSidesAndPlatformNumbersAreAskedAgain) {
  ProjectDir dir;
  const auto result = RunInProcess({"init"}, "P\n1.21.1\n0\n10\n255\n4\n21.1\nB\nClient\n\nc\ny\n");
  EXPECT_EQ(result.exitCode, 0);
  // The length adds up the same prompts, so the comparison ends after the fourth side prompt and
  // leaves out the review.
  EXPECT_EQ(result.out.substr(0, (kName + kMinecraft + kMenu).size() + 4 * kPlatform.size() +
                                     kPlatformVersion.size() + 4 * kSide.size()),
            kName + kMinecraft + kMenu + kPlatform + kPlatform + kPlatform + kPlatform + kPlatformVersion + kSide +
                kSide + kSide + kSide);
  EXPECT_NE(ReadFile("lumvex.toml").find("platform = 'neo_forge'\n"), std::string::npos);
}

// A refusal is a normal outcome with exit code 0, while input that is malformed or ends early
// gives 2. Neither may leave a manifest behind.
TEST(Init, DecliningOrFailingLeavesNoManifest) {
  struct Case {
    std::string input;
    std::string lastOutput;  // what the output ends with
    int exitCode;
  };
  // Valid answers up to the confirmation, so each case that starts with them tests the
  // confirmation alone.
  const std::string answers = "P\n1.21.1\n1\nc\n";
  // A blank confirmation declines, but a second word after "yes" is an error. For the platform, 0
  // is asked again and the missing next line then fails as an empty number, whereas 300 fails at
  // once as out of range. With no input at all, the empty name and Minecraft version pass and the
  // platform number is the first to fail.
  const Case cases[] = {
      {answers + "n\n", kContinue + kAbort, 0},
      {answers + "No\n", kContinue + kAbort, 0},
      {answers + "NO\n", kContinue + kAbort, 0},
      {answers + "   \n", kContinue + kAbort, 0},
      {answers + "yes please\n", kContinue + "Unexpected error: expected newline\n", 2},
      {answers, kContinue + "Unexpected error: EOF\n", 2},
      {"P\n1.21.1\n1\nx\n", kSide + "Unexpected error: no project side chosen before the end of input\n", 2},
      {"P\n1.21.1\n1\n", kSide + "Unexpected error: no project side chosen before the end of input\n", 2},
      {"P\n1.21.1\nabc\n", kPlatform + "Unexpected error: parse number \"abc\": invalid syntax\n", 2},
      {"P\n1.21.1\n300\n", kPlatform + "Unexpected error: parse number \"300\": value out of range\n", 2},
      {"P\n1.21.1\n0\n", kPlatform + kPlatform + "Unexpected error: parse number \"\": invalid syntax\n", 2},
      {"", kMinecraft + kMenu + kPlatform + "Unexpected error: parse number \"\": invalid syntax\n", 2},
  };
  for (const auto& c : cases) {
    // A new directory for each case keeps a manifest wrongly left by one case from affecting the
    // next.
    ProjectDir dir;
    const auto result = RunInProcess({"init"}, c.input);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.input;
    EXPECT_TRUE(result.out.ends_with(c.lastOutput)) << c.input << "\n---\n" << result.out;
    EXPECT_FALSE(std::filesystem::exists("lumvex.toml")) << c.input;
  }
}

// The content is not valid TOML, yet init reports no parse error: that the file exists is enough
// to stop it before the first prompt, with exit code 0.
TEST(Init, ExistingManifestIsLeftAlone) {
  ProjectDir dir;
  testing::WriteFile("lumvex.toml", "hand-written\n");
  const auto result = testing::RunLumvex({"init"}, dir.Path(), "P\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "The manifest lumvex.toml already exists; delete or move it before initializing a new project.\n");
  EXPECT_EQ(ReadFile("lumvex.toml"), "hand-written\n");
}

TEST(Init, AManifestThatCannotBeCreatedIsAnError) {
  ProjectDir dir;
  // A link to nowhere: the manifest looks absent, but creating it fails.
  std::filesystem::create_symlink(dir.Path() / "missing" / "lumvex.toml", "lumvex.toml");
  // All questions are asked and confirmed before the file is created, so the failure comes last.
  // "File exists" shows that creation refuses a name already taken, even by a link, instead of
  // writing through it.
  const auto result = RunInProcess({"init"}, "P\n1.21.1\n1\nc\ny\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_TRUE(result.out.ends_with(kContinue + "Unexpected error: create ./lumvex.toml: File exists\n")) << result.out;
}

}  // namespace
}  // namespace lumvex::cli
