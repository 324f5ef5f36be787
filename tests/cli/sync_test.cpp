#include <gtest/gtest.h>

#include <filesystem>

#include "cli_fixture.h"
#include "support/mrpack.h"

namespace lumvex::testing {
namespace {

const CatalogueMod kFabricAPINext{kFabricAPI.project, "Fa01010V", "0.101.0+1.21", 272629};
// A mod whose only version needs exactly the next Fabric API.
const CatalogueMod kZoomer{{.id = "Zm3Kp8Qw", .slug = "zoomer", .title = "Zoomer", .author = "zoomer"},
                           "Zm100Vid",
                           "1.0.0",
                           204800,
                           {{.versionId = "Fa01010V", .projectId = "P7dR8mSH"}}};

class SyncTest : public CommandTest {
 protected:
  // Fabric API's newest version is the one Sky HUD is added with.
  SyncTest() : CommandTest({kClothConfigLatest, kFabricAPI, kFabricAPINext, kSkyHUD, kZoomer}) {}
};

// An entry added by hand that needs another version of a dependency the
// lock holds moves that dependency, whatever the entries' order; every other
// package keeps its version.
TEST_F(SyncTest, AnAddedEntryMovesAKeptDependencyToTheVersionItNeeds) {
  ExpectSuccess(Run({"add", "skyhud", "--yes"}));
  WriteFile("lumvex.toml", ReadFile("lumvex.toml") + "zoomer = \"*\"\n");

  const auto sync = Run({"sync", "--yes"});
  ExpectSuccess(sync);
  EXPECT_EQ(ReadFile("lumvex.lock"),
            "version = 1\n" + LockPackageText(kClothConfigLatest, files_, false) +
                LockPackageText(kFabricAPINext, files_, false) +
                LockPackageText(kSkyHUD, files_, true, {&kClothConfigLatest, &kFabricAPINext}) +
                LockPackageText(kZoomer, files_, true, {&kFabricAPINext}));
  EXPECT_FALSE(std::filesystem::exists("mods/" + FileName(kFabricAPI)));
  EXPECT_EQ(ReadFile("mods/" + FileName(kFabricAPINext)), FileBytes(kFabricAPINext));
  EXPECT_EQ(ReadFile("mods/" + FileName(kZoomer)), FileBytes(kZoomer));
}

}  // namespace
}  // namespace lumvex::testing

namespace lumvex::testing {
namespace {

// A pack of more projects than one bulk request names.
class ManyPackagesTest : public CommandTest {
 protected:
  ManyPackagesTest() : CommandTest(catalogue()) {}

  static std::vector<CatalogueMod> catalogue() {
    std::vector<CatalogueMod> mods;
    for (int i = 0; i < 150; ++i) {
      const std::string n = std::to_string(1000 + i);
      mods.push_back({{.id = "Prj" + n, .slug = "mod-" + n, .title = "Mod " + n}, "Ver" + n, "1.0." + n, 64});
    }
    return mods;
  }
};

// Right after an import, sync --check and sync take the lock's versions in
// bulk, a hundred a request, and ask nothing per package.
TEST_F(ManyPackagesTest, SyncOfAnImportedPackAsksInBulk) {
  std::string entries;
  for (const auto& [versionID, file] : files_) {
    entries += std::string(entries.empty() ? "" : ",") + R"({"path":"mods/)" + file.filename +
               R"(","hashes":{"sha1":")" + file.sha1 + R"(","sha512":")" + file.sha512 + R"("},"downloads":[")" +
               file.url + R"("],"fileSize":)" + std::to_string(file.size) + "}";
  }
  WriteZip("pack.mrpack", {{"modrinth.index.json",
                            R"({"formatVersion":1,"game":"minecraft","versionId":"1","name":"Pack","files":[)" +
                                entries + R"(],"dependencies":{"minecraft":"1.21.1","fabric-loader":"0.16.9"}})"}});
  ExpectSuccess(Run({"import", "pack.mrpack", "--dir", "copy", "--yes"}));
  const CurrentDirGuard inCopy("copy");
  for (const std::vector<std::string>& command : {std::vector<std::string>{"sync", "--check"}, {"sync", "--yes"}}) {
    modrinth_.ClearRequests();
    ExpectSuccess(Run(command));
    EXPECT_EQ(RequestPaths(), (std::vector<std::string>{"/v2/tag/game_version", "/v2/versions", "/v2/versions"}));
  }
  // On a machine without the install record (a clone of the project) the
  // slugs the entries are matched by come in bulk too.
  std::filesystem::remove_all(".lumvex");
  modrinth_.ClearRequests();
  ExpectSuccess(Run({"sync", "--check"}));
  EXPECT_EQ(RequestPaths(), (std::vector<std::string>{"/v2/tag/game_version", "/v2/projects", "/v2/projects",
                                                      "/v2/versions", "/v2/versions"}));
}

}  // namespace
}  // namespace lumvex::testing
