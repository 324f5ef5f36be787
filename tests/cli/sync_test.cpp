#include <gtest/gtest.h>

#include <filesystem>

#include "cli_fixture.h"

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
