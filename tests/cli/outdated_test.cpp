#include <fmt/format.h>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lumvex::testing
