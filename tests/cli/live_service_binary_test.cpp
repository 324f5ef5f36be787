// The built binary against a fake service that answers as the live one
// does: plugins and data packs typed "mod", sides "unknown", 404 with an
// empty body, the rate limiter's 429 and passing gateway faults.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <limits>
#include <regex>
#include <thread>

#include "cli_fixture.h"
#include "modrinth/json_mapping.h"
#include "modrinth/records.h"
#include "modrinth/retry.h"
#include "project/lock.h"
#include "project/manifest.h"
#include "support/binary_runner.h"
#include "support/manifest_text.h"
#include "support/stalled_listener.h"

namespace lumvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

const std::string kPaperManifest =
    ManifestText({.name = "Server", .platform = "paper", .platformVersion = "1.21.1-133", .side = "server"});

class LiveServiceBinary : public ::testing::Test {
 protected:
  // The child process gets the directory explicitly, while the relative paths in the tests rely on
  // it being this process's working directory too.
  ProcessResult run(const std::vector<std::string>& args, const std::string& input = "") {
    return RunLumvex(args, dir_.Path(), input);
  }

  // A Fabric mod "alpha" with one version, whose file is `file`.
  void addAlpha(const FakeFile& file) {
    modrinth_.AddProject({.id = "AlphaId1", .slug = "alpha", .title = "Alpha"});
    modrinth_.AddVersion("AlphaId1", {"AlphaV1", "1.0", {"1.21.1"}, {"fabric"}, "client_and_server", {file}});
  }

  // LuckPerms as the service lists it: typed "plugin" (the v2 answer says
  // "mod"), its newest version the Fabric mod, then the plugin, whose sides
  // were never declared.
  void addLuckPerms() {
    modrinth_.AddProject({.id = "Vebnzrzj", .slug = "luckperms", .title = "LuckPerms", .projectType = "plugin"});
    modrinth_.AddVersion("Vebnzrzj", {"Lp71Fabr",
                                      "v5.5.71-fabric",
                                      {"1.21.1"},
                                      {"fabric"},
                                      "server_only",
                                      {modrinth_.AddFile("LuckPerms-Fabric-5.5.71.jar", "fabric jar")}});
    modrinth_.AddVersion("Vebnzrzj", {"b0mk8uS6",
                                      "v5.5.71-bukkit",
                                      {"1.21.1"},
                                      {"bukkit", "folia", "paper", "spigot"},
                                      "",
                                      {modrinth_.AddFile("LuckPerms-Bukkit-5.5.71.jar", "bukkit jar")}});
  }

  // Everything in the project directory, the machine's record included.
  std::map<std::string, std::string> everything() const {
    std::map<std::string, std::string> files = Snapshot(dir_.Path());
    if (std::filesystem::exists(dir_.Path() / ".lumvex")) files[".lumvex/"] = "";
    return files;
  }

  ProjectDir dir_;
  // The port is fixed, so tests of this fixture must not run beside each other or beside other
  // tests that use the same port.
  FakeModrinth modrinth_{kBuildApiPort};
};

// A download that breaks off is tried again from the start: two cuts are
// survived; a third ends the run with the last error and changes nothing.
TEST_F(LiveServiceBinary, ADownloadCutTwiceCompletesAndCutThreeTimesFails) {
  WriteFile("lumvex.toml", ManifestText({.side = "client"}));
  // Files of different bytes: one content is one file to the download cache.
  const auto bytesOf = [](const std::string& id) { return std::string(64 * 1024, id.back()); };
  const std::string bytes = bytesOf("two");
  for (const auto& [id, cuts] : std::vector<std::pair<std::string, int>>{{"two", 2}, {"three", 3}}) {
    modrinth_.AddProject({.id = id, .slug = id, .title = id});
    modrinth_.AddVersion(
        id,
        {id + "1", "1.0", {"1.21.1"}, {"fabric"}, "client_and_server", {modrinth_.AddFile(id + ".jar", bytesOf(id))}});
    modrinth_.Truncate("/files/" + id + ".jar", 1000, cuts);
  }

  const auto twice = run({"add", "two"}, "y\n");
  EXPECT_EQ(twice.exitCode, 0) << twice.out;
  EXPECT_EQ(ReadFile(dir_.Path() / "mods/two.jar"), bytes);
  EXPECT_EQ(modrinth_.RequestsTo("/files/two.jar").size(), 3u);

  const std::string lock = ReadFile(dir_.Path() / "lumvex.lock");
  const auto thrice = run({"add", "three"}, "y\n");
  EXPECT_EQ(thrice.exitCode, 2);
  EXPECT_THAT(thrice.out, HasSubstr("Unexpected error: GET \"" + modrinth_.Http().BaseURL() + "/files/three.jar\": "));
  EXPECT_EQ(modrinth_.RequestsTo("/files/three.jar").size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "mods/three.jar"));
  EXPECT_EQ(ReadFile(dir_.Path() / "lumvex.lock"), lock);
}

// A published file whose body never ends: its size of 0 is the limit it is
// cut at.
TEST_F(LiveServiceBinary, ASizeOfZeroCutsAnEndlessDownloadThere) {
  WriteFile("lumvex.toml", kManifest);
  addAlpha({.filename = "alpha.jar",
            .url = modrinth_.Http().BaseURL() + "/files/alpha.jar",
            .sha1 = std::string(40, '0'),
            .sha512 = std::string(128, '0'),
            .size = 0});
  modrinth_.Generate("/files/alpha.jar", {.piece = std::string(4096, 'e'), .contentType = "application/octet-stream"});
  const auto before = everything();

  const auto result = run({"add", "alpha"}, "y\n");
  // Without a length the progress line cannot name a share of the whole.
  EXPECT_EQ(StableProgress(result.out),
            "Packages (1)\n  Alpha     1.0     0.00 MiB  download\nTotal download size: 0.00 MiB\nProceed? [Y/n] "
            "\rDownloading... 0.00 MiB  <speed> MiB/s\n"
            "Unexpected error: download of alpha.jar is larger than its published size of 0 bytes\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(everything(), before);
}

// Sizes are published as the service pleases: the largest it can write sum
// past 64 bits in the plan's total, which shows them all the same.
TEST_F(LiveServiceBinary, ThePlanTotalOfTheLargestSizesDoesNotWrap) {
  WriteFile("lumvex.toml", kManifest);
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  FakeFile huge = modrinth_.AddFile("alpha.jar", "alpha");
  huge.size = kLargest;
  addAlpha(huge);
  FakeFile hugeToo = modrinth_.AddFile("beta.jar", "beta");
  hugeToo.size = kLargest;
  modrinth_.AddProject({.id = "BetaId01", .slug = "beta", .title = "Beta"});
  modrinth_.AddVersion("BetaId01", {"BetaV1", "2.0", {"1.21.1"}, {"fabric"}, "client_and_server", {hugeToo}});
  const auto before = everything();

  const auto result = run({"add", "alpha", "beta"}, "n\n");
  // 2^63 - 1 bytes are just under 2^43 MiB; two of them just under 2^44.
  EXPECT_EQ(result.out,
            "Packages (2)\n"
            "  Alpha     1.0     8796093022208.00 MiB  download\n"
            "  Beta      2.0     8796093022208.00 MiB  download\n"
            "Total download size: 17592186044416.00 MiB\n"
            "Proceed? [Y/n] Canceled by user\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(everything(), before);
}

// Answers no honest service sends, a negative size among them: each ends
// the run with its own error before anything is planned, memory stays
// bounded and nothing is written.
TEST_F(LiveServiceBinary, HostileVersionListsEndTheRunWithAClearError) {
  WriteFile("lumvex.toml", kManifest);
  addAlpha(modrinth_.AddFile("alpha.jar", "alpha"));
  // Versions each within the list cap whose files together build more
  // records than an answer may.
  constexpr std::int64_t kVersions = 30;
  const std::int64_t filesEach =
      static_cast<std::int64_t>(modrinth::mapping::kMaxRecordBytes / (kVersions * sizeof(modrinth::VersionFiles))) + 1;
  std::string manyFiles = R"({"files":[null)";
  for (std::int64_t i = 1; i < filesEach; ++i) manyFiles += ",null";
  manyFiles += "]}";
  struct Case {
    std::string name;
    GeneratedBody body;
    std::string error;
  };
  const Case cases[] = {
      {"60 MiB of nulls",
       {.head = "[null", .piece = ",null", .repeats = (std::int64_t{12} << 20) - 1, .tail = "]"},
       "invalid JSON response: takes more than 256 MiB to hold"},
      {"nulls without end",
       {.head = "[null", .piece = ",null"},
       "GET \"" + modrinth_.BaseURL() +
           "/project/AlphaId1/version?game_versions=%5B%221.21.1%22%5D&include_changelog=false\": response body "
           "larger than 64 MiB"},
      {"a list over the cap",
       {.head = "[null", .piece = ",null", .repeats = 199'999, .tail = "]"},
       "cannot decode response: list of 200000 elements is longer than 100000"},
      {"too many records",
       {.head = "[" + manyFiles, .piece = "," + manyFiles, .repeats = kVersions - 1, .tail = "]"},
       "cannot decode member [29].files: answer maps to more than 64 MiB of records"},
  };
  const auto before = everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    modrinth_.Generate("/v2/project/AlphaId1/version", c.body);
    const auto result = run({"add", "alpha"}, "y\n");
    EXPECT_EQ(result.out, "Unexpected error: " + c.error + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(everything(), before);
  }

  FakeFile negative = modrinth_.AddFile("beta.jar", "beta");
  negative.size = -1;
  modrinth_.AddProject({.id = "BetaId01", .slug = "beta", .title = "Beta"});
  modrinth_.AddVersion("BetaId01", {"BetaV1", "2.0", {"1.21.1"}, {"fabric"}, "client_and_server", {negative}});
  const auto result = run({"add", "beta"}, "y\n");
  EXPECT_EQ(result.out, "Unexpected error: cannot decode member [0].files[0].size: size -1 is negative\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(everything(), before);
}

// LuckPerms ships a plugin and a mod; its newest version is the mod's. On
// a Paper server it is a plugin, and its plugin version declares no sides.
TEST_F(LiveServiceBinary, APluginTypedModInstallsIntoPluginsThroughRateLimitsAndGatewayFaults) {
  addLuckPerms();
  WriteFile("lumvex.toml", kPaperManifest);
  modrinth_.Throttle("/v2/project/luckperms", 2, 20ms);
  modrinth_.OverrideNext("/v2/project/Vebnzrzj/version", 2, 502, "");

  const auto result = run({"add", "luckperms"}, "y\n");
  EXPECT_THAT(result.out, HasSubstr("  LuckPerms     v5.5.71-bukkit     0.00 MiB  download\n"));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(ReadFile("plugins/LuckPerms-Bukkit-5.5.71.jar"), "bukkit jar");
  EXPECT_EQ(modrinth_.RequestsTo("/v2/project/luckperms").size(), 3u);
  const project::Lock lock = project::LoadLock().value();
  ASSERT_EQ(lock.Packages.size(), 1u);
  EXPECT_EQ(lock.Packages[0].Type, "plugin");
}

// On a mod loader the same project is a mod.
TEST_F(LiveServiceBinary, APluginThatShipsAModIsAModOnAModLoader) {
  addLuckPerms();
  WriteFile("lumvex.toml", ManifestText({.name = "Server", .side = "server"}));
  const auto result = run({"add", "luckperms"}, "y\n");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(ReadFile("mods/LuckPerms-Fabric-5.5.71.jar"), "fabric jar");
  const project::Lock lock = project::LoadLock().value();
  ASSERT_EQ(lock.Packages.size(), 1u);
  EXPECT_EQ(lock.Packages[0].Type, "mod");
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
  const auto init = run({"init"}, "\u00a0Pack\u3000\n1.21\x1b[D\x1b[DX\n1.21.1\n3\n0.16.9\nc\ny\n");
  EXPECT_EQ(init.exitCode, 0) << init.out;
  EXPECT_THAT(init.out, HasSubstr("Enter Minecraft version: Answers cannot hold control characters. Please type it "
                                  "again.\nEnter Minecraft version: "));
  const project::Manifest manifest = project::LoadManifest().value();
  EXPECT_EQ(manifest.Project.Name, "Pack");
  EXPECT_EQ(manifest.Project.Minecraft, "1.21.1");

  const auto helpAndBogus = run({"search", "--bogus", "-h"});
  EXPECT_EQ(helpAndBogus.out,
            "Unexpected error: unknown flag \"--bogus\": search takes --help, --yes, --force, --verbose, --no-cache, "
            "--index, --offset or "
            "--limit\n");
  EXPECT_EQ(helpAndBogus.exitCode, 2);

  const auto twice = run({"search", "-l", "5", "-l", "2", "zzz"});
  EXPECT_EQ(twice.out, "No results\n");
  ASSERT_EQ(modrinth_.RequestsTo("/v2/search").size(), 1u);
  EXPECT_THAT(modrinth_.RequestsTo("/v2/search")[0].target, HasSubstr("&limit=2&"));

  const std::size_t sent = modrinth_.Requests().size();
  for (const std::string address : {"https://modrinth.com/mod/alpha%ZZmod", "https://modrinth.com/mod/alpha%",
                                    "https://modrinth.com/m%zod/alpha"}) {
    const auto badEscape = run({"add", address});
    EXPECT_THAT(badEscape.out, ::testing::StartsWith("Unexpected error: invalid project URL \"" + address + "\": "));
    EXPECT_EQ(badEscape.exitCode, 2);
  }
  // Each run checks the manifest's Minecraft version, and looks nothing up.
  EXPECT_EQ(modrinth_.Requests().size(), sent + 3);

  WriteFile("lumvex.toml", kManifest + "\n[dependencies]\nSodium = \"*\"\n");
  const auto added = run({"add", "\u00a0sodium\u3000"}, "y\n");
  EXPECT_EQ(added.exitCode, 0) << added.out;
  const auto dependencies = project::LoadManifest().value().Dependencies.value();
  EXPECT_EQ(dependencies.size(), 1u);
  EXPECT_TRUE(dependencies.contains("Sodium"));
}

// Rate limits past the retries, and gateway faults past the attempts, end
// the run with the last answer; a wait over a second is announced.
TEST_F(LiveServiceBinary, FaultsThatOutlastTheRetriesEndWithTheLastAnswer) {
  WriteFile("lumvex.toml", kManifest);
  addAlpha(modrinth_.AddFile("alpha.jar", "alpha"));
  modrinth_.Throttle("/v2/project/alpha", 1, 1100ms);
  modrinth_.Throttle("/v2/project/alpha", 3, 20ms);
  const auto limited = run({"add", "alpha"}, "y\n");
  EXPECT_EQ(limited.out,
            "Rate limited by Modrinth, retrying in 1.1 seconds.\n"
            "Unexpected error: modrinth API: ratelimit_error: rate limit exceeded; retry after 20 milliseconds\n");
  EXPECT_EQ(limited.exitCode, 2);
  EXPECT_EQ(modrinth_.RequestsTo("/v2/project/alpha").size(), 4u);

  modrinth_.ClearRequests();
  modrinth_.OverrideNext("/v2/project/alpha", 2, 502, "<html>bad gateway</html>", {{"Content-Type", "text/html"}});
  modrinth_.OverrideNext("/v2/project/alpha", 1, 503, "");
  const auto unavailable = run({"add", "alpha"}, "y\n");
  EXPECT_EQ(unavailable.out, "Unexpected error: modrinth API returned 503 Service Unavailable\n");
  EXPECT_EQ(unavailable.exitCode, 2);
  EXPECT_EQ(modrinth_.RequestsTo("/v2/project/alpha").size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "lumvex.lock"));
}

// scan goes past files the service does not know and lumvex's own
// temporary files; a look-up that fails ends it, naming the folder.
TEST_F(LiveServiceBinary, ScanNamesWhatItCanAndStopsAtAFailedLookUp) {
  AddCatalogue(modrinth_, {kSodium});
  WriteFile("lumvex.toml", kManifest);
  WriteFile("mods/sodium.jar", FileBytes(kSodium));
  WriteFile("mods/elsewhere.jar", "published elsewhere");
  WriteFile("mods/.lumvex-download-x1y2", FileBytes(kSodium).substr(0, 100));

  const auto scan = run({"scan"});
  const std::string stamp = "[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ";
  EXPECT_TRUE(
      std::regex_match(scan.err, std::regex(stamp + "elsewhere\\.jar is not on Modrinth\n" + stamp + "sodium\n")))
      << scan.err;
  EXPECT_EQ(scan.out, "");
  EXPECT_EQ(scan.exitCode, 0);

  modrinth_.Override("/v2/version_files", 500, "");
  const auto failed = run({"scan"});
  EXPECT_EQ(failed.out, "Unexpected error: scan mods: modrinth API returned 500 Internal Server Error\n");
  EXPECT_EQ(failed.err, "");
  EXPECT_EQ(failed.exitCode, 2);
}

TEST_F(LiveServiceBinary, ServiceTextInTheErrorLineIsEscaped) {
  WriteFile("lumvex.toml", kManifest);
  modrinth_.Override("/v2/project/evil", 400, R"({"error":"bad\u001b[31m","description":"one\ntwo"})");
  const auto result = run({"add", "https://modrinth.com/mod/evil"});
  EXPECT_EQ(result.out, "Unexpected error: modrinth API: bad\\x1b[31m: one\\ntwo\n");
  EXPECT_EQ(result.exitCode, 2);

  // A published file name, here one that clears the screen.
  addAlpha(modrinth_.AddFile("al\x1b[2Jpha.jar", "alpha"));
  const auto named = run({"add", "alpha"}, "y\n");
  EXPECT_EQ(named.out, "Unexpected error: unsafe file name \"al\\x1b[2Jpha.jar\" for a project file\n");
  EXPECT_EQ(named.exitCode, 2);
}

// No service on the port: the connection is refused three times, with the
// back-off between the attempts, and the last error ends the run.
TEST(LiveServiceUnreachable, ARefusedConnectionIsTriedThreeTimes) {
  ProjectDir dir;
  WriteFile("lumvex.toml", kManifest);
  const auto started = std::chrono::steady_clock::now();
  const auto result = RunLumvex({"add", "alpha"}, dir.Path(), "y\n");
  EXPECT_GE(std::chrono::steady_clock::now() - started, modrinth::RetrySchedule::kFirstBackoff * 3);
  const std::string url = "http://127.0.0.1:" + std::to_string(kBuildApiPort) + "/v2/tag/game_version";
  EXPECT_TRUE(std::regex_match(
      result.out, std::regex("Unexpected error: cannot reach the Modrinth API at http://127\\.0\\.0\\.1:" +
                             std::to_string(kBuildApiPort) + "/v2; check your network or proxy: GET \"" + url +
                             "\": Failed to connect to 127\\.0\\.0\\.1 port " + std::to_string(kBuildApiPort) +
                             " after [0-9]+ ms: .+\n")))
      << result.out;
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(ReadFile(dir.Path() / "lumvex.toml"), kManifest);
}

// A connection that is not made before the time-out runs out is tried
// again: the service comes up while the first attempt waits in vain, and
// the second attempt finds it.
TEST(LiveServiceUnreachable, AConnectionThatTimesOutIsTriedAgain) {
  ProjectDir dir;
  WriteFile("lumvex.toml", kManifest);
  auto stalled = std::make_unique<StalledListener>(kBuildApiPort);
  auto running = std::async(std::launch::async, [&] { return RunLumvex({"add", "sodium"}, dir.Path(), "y\n"); });
  auto waitWhile = [](const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (condition() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  };
  // The first attempt starts connecting and gives up with the time-out; the
  // back-off before the next leaves the time to put the service in place.
  waitWhile([&] { return !stalled->Connecting(); });
  const auto connecting = std::chrono::steady_clock::now();
  waitWhile([&] { return stalled->Connecting(); });
  EXPECT_GE(std::chrono::steady_clock::now() - connecting, modrinth::ClientOptions{}.timeout - 1s);
  stalled.reset();
  FakeModrinth modrinth(kBuildApiPort);
  AddCatalogue(modrinth, {kSodium});

  const ProcessResult result = running.get();
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(ReadFile(dir.Path() / "mods/sodium-0.6.0.jar"), FileBytes(kSodium));
  EXPECT_EQ(modrinth.RequestsTo("/v2/project/sodium").size(), 1u);
}

}  // namespace
}  // namespace lumvex::testing
