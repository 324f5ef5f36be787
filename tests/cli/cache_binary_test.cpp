// The download cache through the built binary where only real processes
// show it: a run in a network namespace with no server at all, and two runs
// filling one cache at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "cli_fixture.h"
#include "support/binary_runner.h"

namespace lumvex::testing {
namespace {

// Fixture for runs of the built binary as child processes. The test process keeps the fake server,
// and the children share one download cache, so a test can fill the cache in one run and read it
// in the next.
class CacheBinary : public ::testing::Test {
 protected:
  // Filling files_ uses modrinth_, so modrinth_ has to stay declared above files_: members are
  // initialised in declaration order.
  CacheBinary() : files_(AddCatalogue(modrinth_, {kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD})) {}

  // A project beside the working one holding `lock`.
  std::filesystem::path projectWith(const std::string& name, const std::string& manifest, const std::string& lock) {
    const std::filesystem::path dir = dir_.Path() / name;
    std::filesystem::create_directories(dir);
    WriteFile(dir / "lumvex.toml", manifest);
    WriteFile(dir / "lumvex.lock", lock);
    return dir;
  }

  // Relative names in the tests, such as "lumvex.toml" and "mods/...", resolve here, and most runs
  // start here too.
  ProjectDir dir_;
  // The port is fixed because no test here hands the binary a server address, as CommandTest does
  // through OptionsFor.
  FakeModrinth modrinth_{kBuildApiPort};
  std::map<std::string, FakeFile> files_;
};

TEST_F(CacheBinary, InstallOfflineInANetworkWithoutAnyServerRestoresDeletedFiles) {
  // A trial run of the same wrapper: where the system refuses user or network namespaces, the test
  // is skipped instead of failing for a reason that has nothing to do with the cache.
  if (RunProgram({"unshare", "-rn", "true"}, dir_.Path()).exitCode != 0) {
    GTEST_SKIP() << "no network namespaces here";
  }
  WriteFile("lumvex.toml", kManifest);
  ASSERT_EQ(RunLumvex({"add", "sodium", "skyhud", "--yes"}, dir_.Path()).exitCode, 0);
  const auto added = Snapshot(dir_.Path());
  // Cloth Config, which Sky HUD pulled in, stays in place, so the runs below meet both a file that
  // is still there and three that are missing.
  for (const CatalogueMod* mod : {&kSodium, &kSkyHUD, &kFabricAPI}) std::filesystem::remove("mods/" + FileName(*mod));
  modrinth_.ClearRequests();

  // Not even the loopback interface is up in there: past the cache, the
  // file host cannot be reached.
  const auto deleted = Snapshot(dir_.Path());
  // The control run: its failure shows that the namespace really cuts off the file host, so the
  // success of the offline run can come from nothing but the cache. The failed install must also
  // leave the project as it found it.
  const auto uncached = RunLumvex({"install", "--no-cache", "--yes"}, dir_.Path(), "", {"unshare", "-rn"});
  EXPECT_EQ(uncached.exitCode, 2) << uncached.out;
  EXPECT_EQ(Snapshot(dir_.Path()), deleted);
  const auto offline = RunLumvex({"install", "--offline", "--yes"}, dir_.Path(), "", {"unshare", "-rn"});
  EXPECT_EQ(offline.exitCode, 0) << offline.out;
  EXPECT_EQ(offline.err, "");
  EXPECT_EQ(Snapshot(dir_.Path()), added);
  EXPECT_THAT(modrinth_.Requests(), ::testing::IsEmpty());
}

// sync of a project this machine resolved, and import of a pack, from the
// cache alone; the imported files are the user's own.
TEST_F(CacheBinary, SyncAndImportOfflineInANetworkWithoutAnyServer) {
  if (RunProgram({"unshare", "-rn", "true"}, dir_.Path()).exitCode != 0) {
    GTEST_SKIP() << "no network namespaces here";
  }
  WriteFile("lumvex.toml", kManifest);
  ASSERT_EQ(RunLumvex({"add", "sodium", "skyhud", "--yes"}, dir_.Path()).exitCode, 0);
  ASSERT_EQ(RunLumvex({"export", "-o", "pack.mrpack"}, dir_.Path()).exitCode, 0);
  // Taken after the export, so that pack.mrpack is part of it; otherwise the comparison after sync
  // would find one file too many.
  const auto added = Snapshot(dir_.Path());
  std::filesystem::remove("mods/" + FileName(kSodium));
  modrinth_.ClearRequests();

  const auto synced = RunLumvex({"sync", "--offline", "--yes"}, dir_.Path(), "", {"unshare", "-rn"});
  EXPECT_EQ(synced.exitCode, 0) << synced.out;
  EXPECT_EQ(synced.err, "");
  // Compared before the import, which creates "copy" below this same directory, where Snapshot
  // would pick it up.
  EXPECT_EQ(Snapshot(dir_.Path()), added);

  const auto imported =
      RunLumvex({"import", "pack.mrpack", "--dir", "copy", "--offline", "--yes"}, dir_.Path(), "", {"unshare", "-rn"});
  EXPECT_EQ(imported.exitCode, 0) << imported.out;
  EXPECT_EQ(imported.err, "");
  EXPECT_THAT(imported.out, ::testing::StartsWith("Offline, the pack's 4 files cannot be matched to Modrinth "
                                                  "projects: they are installed as local packages.\n"));
  // In the order in which the import writes its entries, by file name; the expected text is joined
  // in this order, so another order fails the test.
  const std::vector<const CatalogueMod*> mods{&kClothConfigLatest, &kFabricAPI, &kSkyHUD, &kSodium};
  std::string entries;
  for (const CatalogueMod* mod : mods) {
    const std::string jar = "mods/" + FileName(*mod);
    EXPECT_EQ(ReadFile(dir_.Path() / "copy" / jar), added.at(jar));
    // stem() drops just the last extension, so the dots of a version stay in the key:
    // "mods/fabric-api-0.100.1+1.21.jar" gives 'fabric-api-0.100.1+1.21'.
    entries += "'" + std::filesystem::path(jar).stem().string() + "' = { path = \"" + jar + "\" }\n";
  }
  const std::string manifest = ReadFile(dir_.Path() / "copy" / "lumvex.toml");
  EXPECT_THAT(manifest, ::testing::EndsWith("\n[dependencies]\n" + entries));
  EXPECT_EQ(ReadFile(dir_.Path() / "copy" / "lumvex.lock").find("source = 'modrinth'"), std::string::npos);
  EXPECT_THAT(modrinth_.Requests(), ::testing::IsEmpty());
}

TEST_F(CacheBinary, TwoInstallsFillingOneCacheAtOnceBothSucceed) {
  // The lock is written by hand, so both projects start without any jar and each install has to
  // fetch all four files. The two dependencies of Sky HUD are the ones marked as not direct.
  const std::string lock = "version = 1\n" + LockPackageText(kClothConfigLatest, files_, false) +
                           LockPackageText(kFabricAPI, files_, false) + LockPackageText(kSkyHUD, files_, true) +
                           LockPackageText(kSodium, files_, true);
  const std::filesystem::path one = projectWith("one", kManifest, lock);
  const std::filesystem::path two = projectWith("two", kManifest, lock);
  // Slow answers keep both runs writing their entries at the same time.
  modrinth_.DelayEveryAnswer(std::chrono::milliseconds(50));
  // std::launch::async gives each run a thread of its own. The default policy may put a run off
  // until get(), and then the two would follow each other and never compete for the cache.
  auto first = std::async(std::launch::async, [&] { return RunLumvex({"install", "--yes"}, one); });
  auto second = std::async(std::launch::async, [&] { return RunLumvex({"install", "--yes"}, two); });
  const ProcessResult results[] = {first.get(), second.get()};
  for (const ProcessResult& result : results) EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(Snapshot(one), Snapshot(two));
  // Equal snapshots could still hold the same wrong bytes, so the jars are also compared with what
  // the server published.
  for (const CatalogueMod* mod : {&kSodium, &kSkyHUD, &kFabricAPI, &kClothConfigLatest}) {
    EXPECT_EQ(ReadFile(two / "mods" / FileName(*mod)), FileBytes(*mod));
  }

  // Two runs stored the same four files, yet there must be four entries and not eight, each still
  // matching its digest.
  const auto verified = RunLumvex({"cache", "verify"}, dir_.Path());
  EXPECT_EQ(verified.out, "Verified 4 files; 0 damaged and removed.\n");
  const auto listed = RunLumvex({"cache", "list"}, dir_.Path());
  // 786432 + 262144 + 1572864 + 600000 bytes are 3221440, or 3.07 MiB.
  EXPECT_THAT(listed.out,
              ::testing::EndsWith("4 files, 3.07 MiB in " + std::string(std::getenv("LUMVEX_CACHE_DIR")) + "\n"));
}

// A relative LUMVEX_CACHE_DIR is taken from where the command starts, also
// for an import into another folder.
TEST_F(CacheBinary, ARelativeCacheFolderIsTheStartingDirectorysOne) {
  const std::filesystem::path one = projectWith("one", kManifest, "version = 1\n");
  // The run starts in "one", so "../shared" means "shared" beside it. The import below starts one
  // level up and reaches the same folder as plain "shared".
  ASSERT_EQ(RunLumvex({"add", "sodium", "--yes"}, one, "", {"env", "LUMVEX_CACHE_DIR=../shared"}).exitCode, 0);
  ASSERT_EQ(RunLumvex({"export", "-o", "../pack.mrpack"}, one).exitCode, 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path() / "shared" / "sha512"));

  modrinth_.ClearRequests();
  const auto imported = RunLumvex({"import", "pack.mrpack", "--dir", "two", "--yes"}, dir_.Path(), "",
                                  {"env", "LUMVEX_CACHE_DIR=shared"});
  EXPECT_EQ(imported.exitCode, 0) << imported.out;
  EXPECT_EQ(ReadFile(dir_.Path() / "two/mods" / FileName(kSodium)), FileBytes(kSodium));
  // Had the relative path been taken from the import's target, a second cache would have appeared
  // here.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "two/shared"));
  // Other requests are allowed, as an online import may still ask which projects the files belong
  // to; a request for a file would mean the shared cache was missed.
  for (const RecordedRequest& request : modrinth_.Requests()) EXPECT_FALSE(request.path.starts_with("/files/"));
}

}  // namespace
}  // namespace lumvex::testing
