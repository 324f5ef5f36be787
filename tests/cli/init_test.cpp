/*
 * Feeds init scripted answers and checks the text it shows, its exit code and the lumvex.toml it
 * writes or leaves alone. Expected output is put together from the prompts in init_prompts.h, so
 * the order of those constants is the order of the questions. Input is read one line per question,
 * so a missing or extra line shifts the answers after it. A ProjectDir has to exist before init
 * runs, because lumvex.toml is looked up by its bare name in the working directory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "init_prompts.h"
#include "support/binary_runner.h"
#include "support/run_in_process.h"
#include "support/temp_dir.h"

namespace lumvex::cli {
namespace {

using testing::kInitAskContinue;
using testing::kInitAskMinecraft;
using testing::kInitAskName;
using testing::kInitAskPlatform;
using testing::kInitAskPlatformVersion;
using testing::kInitAskSide;
using testing::kInitPlatformMenu;
using testing::ProjectDir;
using testing::ReadFile;
using testing::RunInProcess;

const std::string kAbort = "Aborting. No files created and no changes made.\n";

TEST(Init, FabricProjectThroughTheRealBinaryWithPipedAnswers) {
  ProjectDir dir;
  const auto result = testing::RunLumvex({"init"}, dir.Path(), testing::kMyPackAnswers);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, testing::kMyPackShown);
  EXPECT_EQ(ReadFile("lumvex.toml"), testing::kMyPackManifest);
}

// Answer 1 picks Vanilla, so "b" already answers the question about the side. The apostrophe in
// the name calls for a double-quoted TOML string, as a single-quoted one cannot hold it.
TEST(Init, VanillaSkipsThePlatformVersion) {
  ProjectDir dir;
  const auto result = RunInProcess({"init"}, "Realm's Edge\n1.20.1\n1\nb\nYES\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, kInitAskName + kInitAskMinecraft + kInitPlatformMenu + kInitAskPlatform + kInitAskSide +
                            "\nReview and confirm manifest:\n"
                            "Project name: Realm's Edge\n"
                            "Minecraft version: 1.20.1\n"
                            "Platform(loader): vanilla\n"
                            "Side: both\n" +
                            kInitAskContinue);
  EXPECT_EQ(ReadFile("lumvex.toml"),
            "version = 1\n\n[project]\nname = \"Realm's Edge\"\nminecraft = '1.20.1'\nplatform = 'vanilla'\n"
            "side = 'both'\n");
}

TEST(Init, EmptyPlatformVersionIsLeftOut) {
  ProjectDir dir;
  // The empty line answers the platform version, and "sure" counts as consent although it is
  // neither "y" nor "yes".
  const auto result = RunInProcess({"init"}, "P\n1.21.1\n3\n\ns\nsure\n");
  EXPECT_EQ(result.exitCode, 0);
  // The capital P matters: the prompt has "platform version" in lower case, so this search can
  // find just the line in the summary.
  EXPECT_EQ(result.out.find("Platform version:"), std::string::npos);
  EXPECT_EQ(ReadFile("lumvex.toml"),
            "version = 1\n\n[project]\nname = 'P'\nminecraft = '1.21.1'\nplatform = 'fabric'\nside = 'server'\n");
}

TEST(Init, UnrecognisedSidesAndPlatformNumbersAreAskedAgain) {
  ProjectDir dir;
  // 0, 11 and 255 parse but are not in the menu, so they are asked again, while 300 in the next
  // test is a parse error. "B", "Client" and the empty line are turned down before "c" passes, so
  // both questions appear four times.
  const auto result = RunInProcess({"init"}, "P\n1.21.1\n0\n11\n255\n4\n21.1\nB\nClient\n\nc\ny\n");
  EXPECT_EQ(result.exitCode, 0);
  // The output is cut to the length of the expected questions, so the summary after them plays no
  // part.
  EXPECT_EQ(
      result.out.substr(0, (kInitAskName + kInitAskMinecraft + kInitPlatformMenu).size() + 4 * kInitAskPlatform.size() +
                               kInitAskPlatformVersion.size() + 4 * kInitAskSide.size()),
      kInitAskName + kInitAskMinecraft + kInitPlatformMenu + kInitAskPlatform + kInitAskPlatform + kInitAskPlatform +
          kInitAskPlatform + kInitAskPlatformVersion + kInitAskSide + kInitAskSide + kInitAskSide + kInitAskSide);
  EXPECT_NE(ReadFile("lumvex.toml").find("platform = 'neo_forge'\n"), std::string::npos);
}

TEST(Init, DecliningOrFailingLeavesNoManifest) {
  struct Case {
    std::string input;
    std::string lastOutput;  // what the output ends with
    int exitCode;
  };
  // Vanilla needs no platform version, so these four lines lead right up to the confirmation.
  const std::string answers = "P\n1.21.1\n1\nc\n";
  const Case cases[] = {
      {answers + "n\n", kInitAskContinue + kAbort, 0},
      {answers + "No\n", kInitAskContinue + kAbort, 0},
      {answers + "NO\n", kInitAskContinue + kAbort, 0},
      {answers + "   \n", kInitAskContinue + kAbort, 0},
      {answers + "yes please\n", kInitAskContinue + "Unexpected error: expected newline\n", 2},
      {answers, kInitAskContinue + "Unexpected error: EOF\n", 2},
      {"P\n1.21.1\n1\nx\n", kInitAskSide + "Unexpected error: no project side chosen before the end of input\n", 2},
      {"P\n1.21.1\n1\n", kInitAskSide + "Unexpected error: no project side chosen before the end of input\n", 2},
      {"P\n1.21.1\nabc\n", kInitAskPlatform + "Unexpected error: parse number \"abc\": invalid syntax\n", 2},
      {"P\n1.21.1\n300\n", kInitAskPlatform + "Unexpected error: parse number \"300\": value out of range\n", 2},
      {"P\n1.21.1\n0\n", kInitAskPlatform + kInitAskPlatform + "Unexpected error: parse number \"\": invalid syntax\n",
       2},
      {"",
       kInitAskMinecraft + kInitPlatformMenu + kInitAskPlatform +
           "Unexpected error: parse number \"\": invalid syntax\n",
       2},
  };
  for (const auto& c : cases) {
    // A new directory for each case, so a manifest left by one cannot stop the next before its
    // first question.
    ProjectDir dir;
    const auto result = RunInProcess({"init"}, c.input);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.input;
    EXPECT_TRUE(result.out.ends_with(c.lastOutput)) << c.input << "\n---\n" << result.out;
    EXPECT_FALSE(std::filesystem::exists("lumvex.toml")) << c.input;
  }
}

TEST(Init, ExistingManifestIsLeftAlone) {
  ProjectDir dir;
  testing::WriteFile("lumvex.toml", "hand-written\n");
  // The "P" would answer a first question, but the expected output holds none: init looks for the
  // manifest before it asks.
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
  // The answers are complete, so the failure comes at the creation itself. "File exists" shows
  // that the link's own name was in the way; following the link would have failed on the missing
  // folder instead.
  const auto result = RunInProcess({"init"}, "P\n1.21.1\n1\nc\ny\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_TRUE(result.out.ends_with(kInitAskContinue + "Unexpected error: create ./lumvex.toml: File exists\n"))
      << result.out;
}

}  // namespace
}  // namespace lumvex::cli
