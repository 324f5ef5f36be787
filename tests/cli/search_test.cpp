#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "project/manifest.h"
#include "prompt/prompt.h"
#include "support/manifest_text.h"

namespace lumvex::cli {
namespace {

using namespace lumvex::testing;

const std::string kAsk = "Enter search query: ";
const std::string kDeclined = "Proceed? [Y/n] Canceled by user\n";
// The Minecraft version, and what a Fabric client installs.
const std::string kFacets =
    "facets=%5B%5B%22versions%3A1.21.1%22%5D%2C%5B%22categories%3Afabric%22%2C%22project_type%3Adatapack%22%2C%22"
    "project_type%3Aresourcepack%22%2C%22project_type%3Ashader%22%5D%5D";

class SearchTest : public CommandTest {
 protected:
  SearchTest() : CommandTest({kSodium, kFabricAPI, kClothConfigLatest}) {}
};

TEST_F(SearchTest, WithoutArgumentsTheQueryIsAskedAndASingleHitStillChosen) {
  const auto result = Run({"search"}, "  sodium \n1\nn\n");
  EXPECT_EQ(result.out, kAsk +
                            "Found 1 project\n"
                            "  [1] Sodium (jellysquid3), mod, 12,345 downloads\n"
                            "Select item: "
                            "Packages (1)\n"
                            "  Sodium     0.6.0     0.75 MiB  download\n"
                            "Total download size: 0.75 MiB\n" +
                            kDeclined);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(TargetsOf("/v2/search"), std::vector<std::string>{"/v2/search?" + kFacets + "&limit=10&query=sodium"});
}

TEST_F(SearchTest, ArgumentsAreJoinedIntoOneQuery) {
  const auto result = Run({"search", "fabric", "api"}, "1\nn\n");
  EXPECT_EQ(result.out,
            "Found 1 project\n"
            "  [1] Fabric API (modmuss50), mod, 12,345 downloads\n"
            "Select item: "
            "Packages (1)\n"
            "  Fabric API     0.100.1+1.21     0.25 MiB  download\n"
            "Total download size: 0.25 MiB\n" +
                kDeclined);
  EXPECT_EQ(TargetsOf("/v2/search"), std::vector<std::string>{"/v2/search?" + kFacets + "&limit=10&query=fabric+api"});
}

TEST_F(SearchTest, NoHitsIsNoFailure) {
  const auto before = Snapshot(dir_.Path());
  const auto result = Run({"search", "nothing", "like", "it"});
  EXPECT_EQ(result.out, "No results\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Snapshot(dir_.Path()), before);
}

TEST_F(SearchTest, ServiceTextIsShownWithoutTerminalControls) {
  modrinth_.AddProject({.id = "EVIL", .slug = "evil", .title = "Sodium\x1b[2J", .author = "me\nyou"});
  modrinth_.AddVersion("EVIL", {.id = "E1", .versionNumber = "1.0", .gameVersions = {"1.21.1"}, .loaders = {"fabric"}});
  const auto result = Run({"search", "sodium"}, "9\n");
  EXPECT_EQ(result.out,
            "Found 2 projects\n"
            "  [1] Sodium (jellysquid3), mod, 12,345 downloads\n"
            "  [2] Sodium\\x1b[2J (me\\nyou), mod, 12,345 downloads\n"
            "Select item: Unexpected error: selection must be between 1 and 2\n");
}

TEST_F(SearchTest, ChoiceOutsideTheListFails) {
  const std::string list =
      "Found 2 projects\n"
      "  [1] Fabric API (modmuss50), mod, 12,345 downloads\n"
      "  [2] Cloth Config API (shedaniel), mod, 12,345 downloads\n"
      "Select item: ";
  const std::string outOfRange = "selection must be between 1 and 2";
  struct Case {
    std::string answer;
    std::string message;
  };
  const Case cases[] = {
      {"0", outOfRange},
      {"3", outOfRange},
      {"256", prompt::ParseSmallNumber("256").error().Message()},
      {"first", prompt::ParseSmallNumber("first").error().Message()},
  };
  for (const Case& c : cases) {
    const auto result = Run({"search", "api"}, c.answer + "\ny\n");
    EXPECT_EQ(result.out, list + "Unexpected error: " + c.message + "\n") << c.answer;
    EXPECT_EQ(result.exitCode, 2);
  }
  EXPECT_FALSE(std::filesystem::exists("lumvex.lock"));
}

// A Quilt client is offered Quilt's mods and Fabric's, which Quilt runs too.
TEST_F(SearchTest, AQuiltClientIsOfferedQuiltAndFabricMods) {
  WriteFile("lumvex.toml",
            "version = 1\n\n[project]\nname = 'Q'\nminecraft = '1.21.1'\nplatform = 'quilt'\n"
            "platform_version = '0.26.0'\nside = 'client'\n");
  Run({"search", "sodium"}, "n\n");
  EXPECT_EQ(TargetsOf("/v2/search"),
            std::vector<std::string>{
                "/v2/search?facets=%5B%5B%22versions%3A1.21.1%22%5D%2C%5B%22categories%3Aquilt%22%2C%22categories%"
                "3Afabric%22%2C%22project_type%3Adatapack%22%2C%22project_type%3Aresourcepack%22%2C%22project_type%"
                "3Ashader%22%5D%5D&limit=10&query=sodium"});
}

// On a Paper server only what Paper runs is offered: its plugins, and data
// packs; Fabric mods and resource packs are not. More hits than shown say
// how to see the next ones.
TEST_F(SearchTest, APaperServerIsOfferedPaperPluginsAndToldOfMore) {
  WriteFile("lumvex.toml",
            ManifestText({.name = "Srv", .platform = "paper", .platformVersion = "1.21.1-100", .side = "server"}));
  for (const std::string name : {"warden-a", "warden-b", "warden-c"}) {
    modrinth_.AddProject(
        {.id = "P" + name, .slug = name, .title = "Warden " + name.substr(7), .projectType = "plugin"});
    modrinth_.AddVersion(
        "P" + name,
        {.id = "V" + name, .versionNumber = "1.0", .gameVersions = {"1.21.1"}, .loaders = {"paper", "spigot"}});
  }
  modrinth_.AddProject({.id = "Fwarden", .slug = "warden-fabric", .title = "Warden Fabric"});
  modrinth_.AddVersion("Fwarden",
                       {.id = "VF", .versionNumber = "1.0", .gameVersions = {"1.21.1"}, .loaders = {"fabric"}});
  modrinth_.AddProject({.id = "Rwarden", .slug = "warden-pack", .title = "Warden Pack", .projectType = "resourcepack"});
  modrinth_.AddVersion("Rwarden",
                       {.id = "VR", .versionNumber = "1.0", .gameVersions = {"1.21.1"}, .loaders = {"minecraft"}});

  const auto result = Run({"search", "warden", "--limit", "2"}, "9\n");
  EXPECT_EQ(result.out,
            "Found 3 projects\n"
            "  [1] Warden a (author), plugin, 12,345 downloads\n"
            "  [2] Warden b (author), plugin, 12,345 downloads\n"
            "Showing 1 to 2 of 3; lumvex search --offset 2 warden shows the next ones.\n"
            "Select item: Unexpected error: selection must be between 1 and 2\n");
  EXPECT_EQ(TargetsOf("/v2/search"),
            std::vector<std::string>{"/v2/search?facets=%5B%5B%22versions%3A1.21.1%22%5D%2C%5B%22categories%3Apaper%22%"
                                     "2C%22project_type%3Adatapack%22%5D%5D&limit=2&query=warden"});
}

TEST_F(SearchTest, FlagsFeedTheRequest) {
  struct Case {
    std::vector<std::string> flags;
    std::string query;
  };
  const Case cases[] = {
      {{}, "&limit=10"},
      {{"--limit", "5"}, "&limit=5"},
      {{"--limit", "100"}, "&limit=100"},
      {{"--offset", "20"}, "&limit=10&offset=20"},
      {{"--index", "downloads"}, "&index=downloads&limit=10"},
      {{"-i", "follows", "-o", "4294967295", "-l", "1"}, "&index=follows&limit=1&offset=4294967295"},
      // Given twice, the last value wins.
      {{"-l", "5", "-l", "2"}, "&limit=2"},
      {{"--index", "downloads", "-i", "follows", "-o", "3", "--offset", "1"}, "&index=follows&limit=10&offset=1"},
  };
  for (const Case& c : cases) {
    modrinth_.ClearRequests();
    std::vector<std::string> args{"search", "zzz"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const auto result = Run(args);
    EXPECT_EQ(result.out, "No results\n") << c.query;
    EXPECT_EQ(TargetsOf("/v2/search"), std::vector<std::string>{"/v2/search?" + kFacets + c.query + "&query=zzz"});
  }
}

TEST_F(SearchTest, FailuresBeforeTheRequest) {
  WriteFile("broken/lumvex.toml", "version = 'one'\n");
  const std::string loadError = [] {
    CurrentDirGuard inBroken("broken");
    return project::LoadManifest().error().Message();
  }();
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string directory;
    std::string out;
  };
  const Case cases[] = {
      {{"search", "--limit", "101", "api"},
       "",
       ".",
       "Unexpected error: flag --limit takes a whole number from 0 to 100, not \"101\"\n"},
      {{"search"}, "\n", ".", kAsk + "Unexpected error: empty query\n"},
      // The manifest is read after the question.
      {{"search"}, "api\n", "broken", kAsk + "Unexpected error: " + loadError + "\n"},
  };
  for (const Case& c : cases) {
    CurrentDirGuard in(c.directory);
    const auto result = Run(c.args, c.input);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.exitCode, 2);
  }
  EXPECT_TRUE(modrinth_.RequestsTo("/v2/search").empty());
}

}  // namespace
}  // namespace lumvex::cli
