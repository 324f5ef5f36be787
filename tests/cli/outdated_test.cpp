#include <fmt/format.h>
#include <gtest/gtest.h>
#include <boost/json/parse.hpp>

#include "cli_fixture.h"

namespace lumvex::testing {
namespace {

// A lock of 300 mods, each installed at its only version.
std::vector<CatalogueMod> manyMods() {
  std::vector<CatalogueMod> mods;
  for (int i = 0; i < 300; ++i) {
    const std::string id = fmt::format("Md{:06d}", i);
    mods.push_back({{.id = id, .slug = fmt::format("mod-{:03d}", i), .title = fmt::format("Mod {:03d}", i)},
                    id + "a",
                    "1.0.0",
                    1024});
  }
  return mods;
}

class OutdatedTest : public CommandTest {
 protected:
  OutdatedTest() : CommandTest(manyMods()) {
    std::string lock = "version = 1\n";
    for (const CatalogueMod& mod : manyMods()) lock += LockPackageText(mod, files_, true);
    WriteFile("lumvex.lock", lock);
  }

  // Publishes version 1.1.0 of a mod, for the given environment and loader.
  void release(int index, const std::string& environment, const std::string& loader = "fabric") {
    const CatalogueMod mod = manyMods()[static_cast<std::size_t>(index)];
    FakeFile file = modrinth_.AddFile(mod.project.slug + "-1.1.0.jar", "newer " + mod.project.slug);
    modrinth_.ReleaseVersion(mod.project.id, {.id = mod.project.id + "b",
                                              .versionNumber = "1.1.0",
                                              .gameVersions = {"1.21.1"},
                                              .loaders = {loader},
                                              .environment = environment,
                                              .files = {file},
                                              .datePublished = "2024-06-01T00:00:00Z"});
  }
};

// The newest versions of every package come from the bulk update check,
// a hundred digests a request.
TEST_F(OutdatedTest, AsksInBulkForThreeHundredPackages) {
  std::string expected = "Outdated (10)\n";
  for (int i = 0; i < 300; i += 30) {
    release(i, "client_and_server");
    expected += fmt::format("  Mod {:03d}     1.0.0     -> 1.1.0\n", i);
  }
  modrinth_.ClearRequests();
  const auto result = Run({"outdated", "--exit-code"});
  EXPECT_EQ(result.out, expected);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(RequestPaths(), std::vector<std::string>(3, "/v2/version_files/update"));
}

// A newest version the manifest refuses (a server-only mod in a client
// project) is no update; the rules' choice is asked for that package alone.
// A version for another loader is not asked for at all.
TEST_F(OutdatedTest, NewestVersionTheManifestRefusesIsNoUpdate) {
  release(7, "dedicated_server_only");
  release(8, "client_and_server", "forge");
  modrinth_.ClearRequests();
  const auto result = Run({"outdated", "--json", "--exit-code"});
  EXPECT_EQ(result.out, "{\"outdated\":[]}\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(TargetsOf("/v2/project/Md000007/version").size(), 1u);
  EXPECT_EQ(TargetsOf("/v2/version_files/update").size(), 3u);
  EXPECT_EQ(modrinth_.Requests().size(), 4u);
}

// A Quilt project runs the Fabric mods, but takes a project's Quilt version
// before a newer Fabric one: Fabric is asked only for what Quilt had none.
TEST_F(OutdatedTest, AQuiltProjectTakesQuiltVersionsFirst) {
  WriteFile("lumvex.toml",
            std::string(kManifest).replace(kManifest.find("platform = 'fabric'"), 19, "platform = 'quilt'"));
  release(3, "client_and_server");
  release(4, "client_and_server", "quilt");
  const CatalogueMod mod = manyMods()[4];
  modrinth_.ReleaseVersion(mod.project.id, {.id = mod.project.id + "c",
                                            .versionNumber = "1.2.0",
                                            .gameVersions = {"1.21.1"},
                                            .loaders = {"fabric"},
                                            .environment = "client_and_server",
                                            .files = {modrinth_.AddFile("mod-004-1.2.0.jar", "newest mod-004")},
                                            .datePublished = "2024-07-01T00:00:00Z"});
  modrinth_.ClearRequests();
  const auto result = Run({"outdated"});
  EXPECT_EQ(result.out,
            "Outdated (2)\n"
            "  Mod 003     1.0.0     -> 1.1.0\n"
            "  Mod 004     1.0.0     -> 1.1.0\n");
  EXPECT_EQ(RequestPaths(), std::vector<std::string>(6, "/v2/version_files/update"));
}

// Chan Mod is installed at its release 1.0.0; its newest is a beta.
class ChannelOutdatedTest : public CommandTest {
 protected:
  ChannelOutdatedTest() : CommandTest({kChanMod}) {
    WriteFile("lumvex.lock", "version = 1\n" + LockPackageText(kChanMod, files_, true));
    FakeFile file = modrinth_.AddFile("chan-mod-1.1.0-beta.1.jar", "beta");
    modrinth_.ReleaseVersion(kChanMod.project.id, {.id = "ChanV11b",
                                                   .versionNumber = "1.1.0-beta.1",
                                                   .gameVersions = {"1.21.1"},
                                                   .loaders = {"fabric"},
                                                   .environment = "client_and_server",
                                                   .files = {file},
                                                   .versionType = "beta",
                                                   .datePublished = "2024-06-01T00:00:00Z"});
  }

  inline static const CatalogueMod kChanMod{
      {.id = "Chan0Mod", .slug = "chan-mod", .title = "Chan Mod", .author = "chan"}, "ChanV100", "1.0.0", 1024};
};

// The bulk check asks for the version types of the channel (the fake, as
// the service, then leaves the others out); --channel widens it for one run.
TEST_F(ChannelOutdatedTest, TheReleaseChannelOffersNoBeta) {
  WriteFile("lumvex.toml", kManifest + "channel = 'release'\n");
  const auto release = Run({"outdated", "--exit-code"});
  EXPECT_EQ(release.out, "Every package is up to date.\n");
  EXPECT_EQ(release.exitCode, 0);
  // One request: the fake answers the beta unless version_types leaves it out.
  EXPECT_EQ(RequestPaths(), std::vector<std::string>{"/v2/version_files/update"});

  modrinth_.ClearRequests();
  const auto beta = Run({"outdated", "--exit-code", "--channel", "beta"});
  EXPECT_EQ(beta.out, "Outdated (1)\n  Chan Mod     1.0.0     -> 1.1.0-beta.1 (beta)\n");
  EXPECT_EQ(beta.exitCode, 1);
  EXPECT_EQ(RequestPaths(), std::vector<std::string>{"/v2/version_files/update"});
  // The JSON document carries the types the table shows.
  const auto json = Run({"outdated", "--json", "--channel", "beta"});
  const boost::json::value offered = boost::json::parse(json.out).at("outdated").at(0);
  EXPECT_EQ(offered.at("version_type"), "release");
  EXPECT_EQ(offered.at("newest_version"), "1.1.0-beta.1");
  EXPECT_EQ(offered.at("newest_version_type"), "beta");

  const auto unknown = Run({"outdated", "--channel", "stable"});
  EXPECT_EQ(unknown.exitCode, 2);
}

// After the Minecraft version is changed by hand, a package without a
// version for it is said to be so, not offered an update nor left out.
TEST_F(ChannelOutdatedTest, APackageWithoutAVersionForTheNewMinecraftIsListedAsSuch) {
  std::string manifest = kManifest;
  manifest.replace(manifest.find("1.21.1"), 6, "1.21.2");
  WriteFile("lumvex.toml", manifest);
  const auto listed = Run({"outdated", "--exit-code"});
  EXPECT_EQ(listed.out, "Outdated (1)\n  Chan Mod     1.0.0     no version for Minecraft 1.21.2 on fabric\n");
  EXPECT_EQ(listed.exitCode, 1);
  EXPECT_EQ(RequestPaths(), (std::vector<std::string>{"/v2/version_files/update", "/v2/project/Chan0Mod/version"}));
  const auto json = Run({"outdated", "--json"});
  EXPECT_EQ(json.out,
            R"({"outdated":[{"name":"Chan Mod","project_id":"Chan0Mod","version_id":"ChanV100","version":"1.0.0",)"
            R"("version_type":"release","newest_version_id":null,"newest_version":null,"newest_version_type":null}]})"
            "\n");
}

}  // namespace
}  // namespace lumvex::testing
