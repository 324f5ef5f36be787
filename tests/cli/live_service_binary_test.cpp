// The built binary against a fake service that answers as the live one
// does: plugins and data packs typed "mod", sides "unknown", 404 with an
// empty body, the rate limiter's 429 and passing gateway faults.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "project/lock.h"
#include "project/manifest.h"
#include "support/binary_runner.h"

namespace lumvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Platform and side are what the plugin test turns on: they decide which version of a project
// fits.
const std::string kPaperManifest =
    "version = 1\n"
    "\n"
    "[project]\n"
    "name = 'Server'\n"
    "minecraft = '1.21.1'\n"
    "platform = 'paper'\n"
    "platform_version = '1.21.1-133'\n"
    "side = 'server'\n";

class LiveServiceBinary : public ::testing::Test {
 protected:
  // The child process gets the directory explicitly, while the relative paths in the tests rely on
  // it being this process's working directory too.
  ProcessResult run(const std::vector<std::string>& args, const std::string& input = "") {
    return RunLumvex(args, dir_.Path(), input);
  }

  ProjectDir dir_;
  // The port is fixed, so tests of this fixture must not run beside each other or beside other
  // tests that use the same port.
  FakeModrinth modrinth_{kBuildApiPort};
};

// A download that breaks off is tried again from the start: two cuts are
// survived; a third ends the run with the last error and changes nothing.
TEST_F(LiveServiceBinary, ADownloadCutTwiceCompletesAndCutThreeTimesFails) {
  WriteFile("lumvex.toml",
            "version = 1\n\n[project]\nname = 'Pack'\nminecraft = '1.21.1'\nplatform = 'fabric'\nside = 'client'\n");
  // At 64 KiB the file is far longer than the 1000 bytes after which it is cut.
  const std::string bytes(64 * 1024, 'c');
  // The counts lie on both sides of the limit of three attempts: after two cuts the third attempt
  // gets through, after three none is left.
  for (const auto& [id, cuts] : std::vector<std::pair<std::string, int>>{{"two", 2}, {"three", 3}}) {
    modrinth_.AddProject({.id = id, .slug = id, .title = id});
    modrinth_.AddVersion(
        id, {id + "1", "1.0", {"1.21.1"}, {"fabric"}, "client_and_server", {modrinth_.AddFile(id + ".jar", bytes)}});
    modrinth_.Truncate("/files/" + id + ".jar", 1000, cuts);
  }

  const auto twice = run({"add", "two"}, "y\n");
  EXPECT_EQ(twice.exitCode, 0) << twice.out;
  EXPECT_EQ(ReadFile(dir_.Path() / "mods/two.jar"), bytes);
  // Two broken transfers and one complete one.
  EXPECT_EQ(modrinth_.RequestsTo("/files/two.jar").size(), 3u);

  // Read after the first add, so the comparison at the end covers only the failed run.
  const std::string lock = ReadFile(dir_.Path() / "lumvex.lock");
  const auto thrice = run({"add", "three"}, "y\n");
  EXPECT_EQ(thrice.exitCode, 2);
  // The check stops at the colon, leaving the wording of the transport error open.
  EXPECT_THAT(thrice.out, HasSubstr("Unexpected error: GET \"" + modrinth_.Http().BaseURL() + "/files/three.jar\": "));
  EXPECT_EQ(modrinth_.RequestsTo("/files/three.jar").size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "mods/three.jar"));
  EXPECT_EQ(ReadFile(dir_.Path() / "lumvex.lock"), lock);
}

// LuckPerms ships a plugin and a mod; its newest version is the mod's. On
// a Paper server it is a plugin, and its plugin version declares no sides.
TEST_F(LiveServiceBinary, APluginTypedModInstallsIntoPluginsThroughRateLimitsAndGatewayFaults) {
  modrinth_.AddProject({.id = "Vebnzrzj", .slug = "luckperms", .title = "LuckPerms", .projectType = "plugin"});
  modrinth_.AddVersion("Vebnzrzj", {"Lp71Fabr",
                                    "v5.5.71-fabric",
                                    {"1.21.1"},
                                    {"fabric"},
                                    "server_only",
                                    {modrinth_.AddFile("LuckPerms-Fabric-5.5.71.jar", "fabric jar")}});
  // This version fits because its loaders include paper. Its empty side must be taken as
  // undeclared, not as a mismatch with the server side.
  modrinth_.AddVersion("Vebnzrzj", {"b0mk8uS6",
                                    "v5.5.71-bukkit",
                                    {"1.21.1"},
                                    {"bukkit", "folia", "paper", "spigot"},
                                    "",
                                    {modrinth_.AddFile("LuckPerms-Bukkit-5.5.71.jar", "bukkit jar")}});
  WriteFile("lumvex.toml", kPaperManifest);
  // Both faults pass after two answers, and they hit different steps: first looking up the project
  // by slug, then listing its versions by id.
  modrinth_.Throttle("/v2/project/luckperms", 2, 20ms);
  modrinth_.OverrideNext("/v2/project/Vebnzrzj/version", 2, 502, "");

  const auto result = run({"add", "luckperms"}, "y\n");
  EXPECT_THAT(result.out, HasSubstr("  LuckPerms     v5.5.71-bukkit     0.00 MiB  download\n"));
  // The repeated attempts leave no trace on the error stream.
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(ReadFile("plugins/LuckPerms-Bukkit-5.5.71.jar"), "bukkit jar");
  // Two refusals and the answer that finally counts.
  EXPECT_EQ(modrinth_.RequestsTo("/v2/project/luckperms").size(), 3u);
  const project::Lock lock = project::LoadLock().value();
  ASSERT_EQ(lock.Packages.size(), 1u);
  // The lock records the type the file was installed as, in line with the plugins directory
  // checked above.
  EXPECT_EQ(lock.Packages[0].Type, "plugin");
}

TEST_F(LiveServiceBinary, ADataPackTypedModInstallsIntoTheWorld) {
  modrinth_.AddProject({.id = "DpTerra1", .slug = "terralith", .title = "Terralith", .projectType = "datapack"});
  // The only loader is "datapack", which sends the file to world/datapacks instead of mods.
  modrinth_.AddVersion(
      "DpTerra1",
      {"DpV1", "2.5.8", {"1.21.1"}, {"datapack"}, "", {modrinth_.AddFile("Terralith_1.21.1_v2.5.8.zip", "pack")}});
  WriteFile("lumvex.toml", kManifest);
  const auto result = run({"add", "terralith"}, "y\n");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(ReadFile("world/datapacks/Terralith_1.21.1_v2.5.8.zip"), "pack");
}

// What a user types: arrow keys in an answer, flags given twice or beside
// -h, broken page addresses, names in another case.
TEST_F(LiveServiceBinary, InputAUserReallyTypes) {
  AddCatalogue(modrinth_, {kSodium});
  // The second line holds two left-arrow sequences, as a terminal sends them. It is refused, the
  // same question comes again, and the third line answers it.
  const auto init = run({"init"}, "Pack\n1.21\x1b[D\x1b[DX\n1.21.1\n3\n0.16.9\nc\ny\n");
  EXPECT_EQ(init.exitCode, 0) << init.out;
  EXPECT_THAT(init.out, HasSubstr("Enter Minecraft version: Answers cannot hold control characters. Please type it "
                                  "again.\nEnter Minecraft version: "));
  EXPECT_EQ(project::LoadManifest().value().Project.Minecraft, "1.21.1");

  // The unknown flag wins over -h, so the user gets the error and no help text.
  const auto helpAndBogus = run({"search", "--bogus", "-h"});
  EXPECT_EQ(helpAndBogus.out,
            "Unexpected error: unknown flag \"--bogus\": search takes --help, --yes, --index, --offset or --limit\n");
  EXPECT_EQ(helpAndBogus.exitCode, 2);

  // The later -l replaces the earlier one. A single search request in the log also shows that the
  // refused command above sent none.
  const auto twice = run({"search", "-l", "5", "-l", "2", "zzz"});
  EXPECT_EQ(twice.out, "No results\n");
  ASSERT_EQ(modrinth_.RequestsTo("/v2/search").size(), 1u);
  EXPECT_THAT(modrinth_.RequestsTo("/v2/search")[0].target, HasSubstr("&limit=2&"));

  // %ZZ is no valid percent escape, so the address is rejected while it is being parsed.
  const auto badEscape = run({"add", "https://modrinth.com/mod/alpha%ZZmod"});
  EXPECT_THAT(badEscape.out, ::testing::StartsWith(
                                 "Unexpected error: invalid project URL \"https://modrinth.com/mod/alpha%ZZmod\": "));
  EXPECT_EQ(badEscape.exitCode, 2);

  WriteFile("lumvex.toml", kManifest + "\n[dependencies]\nSodium = \"*\"\n");
  // The argument is wrapped in a no-break space and an ideographic space, which must be trimmed
  // like plain blanks.
  const auto added = run({"add", "\u00a0sodium\u3000"}, "y\n");
  EXPECT_EQ(added.exitCode, 0) << added.out;
  const auto dependencies = project::LoadManifest().value().Dependencies.value();
  // The slug matches the existing key despite its capital letter, so no second entry appears and
  // the user's spelling stays.
  EXPECT_EQ(dependencies.size(), 1u);
  EXPECT_TRUE(dependencies.contains("Sodium"));
}

TEST_F(LiveServiceBinary, ServiceTextInTheErrorLineIsEscaped) {
  WriteFile("lumvex.toml", kManifest);
  // In this raw string the backslashes belong to the JSON, so parsing yields a real escape
  // character and a real line break. The output must show both as visible text, keeping the error
  // on one line.
  modrinth_.Override("/v2/project/evil", 400, R"({"error":"bad\u001b[31m","description":"one\ntwo"})");
  const auto result = run({"add", "https://modrinth.com/mod/evil"});
  EXPECT_EQ(result.out, "Unexpected error: modrinth API: bad\\x1b[31m: one\\ntwo\n");
  EXPECT_EQ(result.exitCode, 2);
}

}  // namespace
}  // namespace lumvex::testing
