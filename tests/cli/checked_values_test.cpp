/*
 * Checks how commands treat a manifest whose Minecraft version, platform or side is not a known
 * value, and how often the list of versions is fetched. Each bad case swaps one line of kManifest,
 * writes the result to the project and runs a command against the fake server. The test then
 * compares the whole output and looks at the recorded requests and the disk for signs that the
 * command went further.
 */
#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace lumvex::cli {
namespace {

using testing::kManifest;
using testing::ReadFile;
using testing::WriteFile;

class CheckedValuesTest : public testing::CommandTest {
 protected:
  // Sodium is published so that "add sodium" would find it if a bad value slipped through.
  CheckedValuesTest() : CommandTest({testing::kSodium}) {}
};

// Returns kManifest with the first occurrence of `from` replaced. `from` must occur in it exactly
// as written, quotes included: otherwise find gives npos and replace throws std::out_of_range.
std::string manifestWith(const std::string& from, const std::string& to) {
  std::string text = kManifest;
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Values the manifest holds that name nothing fail before anything is
// looked up or installed, with what would be right.
TEST_F(CheckedValuesTest, UnknownTargetsFailWithTheValuesAllowed) {
  struct Case {
    std::string from;
    std::string to;
    std::vector<std::string> args;
    std::string error;
  };
  // The cases spread over several commands, since the check must not depend on which one reads the
  // manifest. "banana" is near no version, so the newest release is named, while "1.21.99" gets
  // similar ones. "Paper" shows that case matters, as "paper" is in the list.
  const Case cases[] = {
      {"minecraft = '1.21.1'",
       "minecraft = 'banana'",
       {"add", "sodium"},
       "lumvex.toml: Minecraft version \"banana\" is not one Modrinth knows; the newest release is 1.21.11"},
      {"minecraft = '1.21.1'",
       "minecraft = '1.21.99'",
       {"update"},
       "lumvex.toml: Minecraft version \"1.21.99\" is not one Modrinth knows; did you mean 1.21.9, 1.21.11 or "
       "1.21.10?"},
      {"minecraft = '1.21.1'",
       "minecraft = '1.21.99'",
       {"search", "sodium"},
       "lumvex.toml: Minecraft version \"1.21.99\" is not one Modrinth knows; did you mean 1.21.9, 1.21.11 or "
       "1.21.10?"},
      {"platform = 'fabric'",
       "platform = 'Paper'",
       {"add", "sodium"},
       "lumvex.toml: platform \"Paper\" is not a platform lumvex knows; use vanilla, forge, fabric, neo_forge, bukkit, "
       "folia, paper, spigot, sponge or quilt"},
      {"platform = 'fabric'",
       "platform = 'purpur'",
       {"export"},
       "lumvex.toml: platform \"purpur\" is not a platform lumvex knows; use vanilla, forge, fabric, neo_forge, "
       "bukkit, folia, paper, spigot, sponge or quilt"},
      {"side = 'client'",
       "side = 'servr'",
       {"doctor"},
       "lumvex.toml: side \"servr\" is not a side; use client, server or both"},
  };
  for (const Case& c : cases) {
    const std::string manifest = manifestWith(c.from, c.to);
    WriteFile("lumvex.toml", manifest);
    // All cases share one server, so the requests of the case before must not count.
    modrinth_.ClearRequests();
    const auto result = Run(c.args);
    EXPECT_EQ(result.out, "Unexpected error: " + c.error + "\n") << c.to;
    EXPECT_EQ(result.exitCode, 2) << c.to;
    // Just the project and search lookups are ruled out; judging a Minecraft version may itself
    // need a request for the list of versions.
    EXPECT_TRUE(modrinth_.RequestsTo("/v2/project/sodium").empty()) << c.to;
    EXPECT_TRUE(modrinth_.RequestsTo("/v2/search").empty()) << c.to;
    EXPECT_EQ(ReadFile("lumvex.toml"), manifest);
    EXPECT_FALSE(std::filesystem::exists("mods"));
  }
}

// The service's list is asked once in a run, however often it is needed.
TEST_F(CheckedValuesTest, AKnownVersionIsAskedForOnceARun) {
  // Naming the mod twice gives the run more than one occasion to need the list.
  const auto result = Run({"add", "sodium", "sodium"}, "y\n");
  ASSERT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(modrinth_.RequestsTo("/v2/tag/game_version").size(), 1u);
}

}  // namespace
}  // namespace lumvex::cli
