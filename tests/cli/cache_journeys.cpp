// Journeys through the download cache: files a project downloaded are
// installed in another from the cache, offline too, and a damaged entry is
// downloaded again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cli_fixture.h"
#include "journeys.h"

namespace lumvex::testing {
namespace {

using ::testing::IsEmpty;

const std::string kFourCached =
    "Packages (4)\n"
    "  Cloth Config API     15.0.141         0.57 MiB  cached\n"
    "  Fabric API           0.100.1+1.21     0.25 MiB  cached\n"
    "  Sky HUD              2.3.0            1.50 MiB  cached\n"
    "  Sodium               0.6.0            0.75 MiB  cached\n"
    "Total download size: 0.00 MiB\n"
    "Proceed? [Y/n] y\n";

std::vector<std::string> fileRequests(const FakeModrinth& modrinth) {
  std::vector<std::string> files;
  for (const RecordedRequest& request : modrinth.Requests()) {
    if (request.path.starts_with("/files/")) files.push_back(request.path);
  }
  return files;
}

// Where the cache of this test keeps a file.
std::filesystem::path cacheEntry(const std::string& sha512) {
  return std::filesystem::path(std::getenv("LUMVEX_CACHE_DIR")) / "sha512" / sha512.substr(0, 2) / sha512.substr(2);
}

// A project of kManifest with Sodium and Sky HUD added (four packages), as
// the working directory; returns what it holds.
std::map<std::string, std::string> addFourPackages(CommandRunner& runner, const std::filesystem::path& dir) {
  WriteFile("lumvex.toml", kManifest);
  ExpectSuccess(runner.Run({"add", "sodium", "skyhud", "--yes"}, ""));
  return Snapshot(dir);
}

}  // namespace

void ASecondProjectAndAnImportTakeTheirFilesFromTheCache(CommandRunner& runner) {
  AddCatalogue(runner.Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD});
  ProjectDir first;
  const auto added = addFourPackages(runner, first.Path());
  ASSERT_EQ(fileRequests(runner.Modrinth()).size(), 4u);
  ExpectSuccess(runner.Run({"export", "-o", "pack.mrpack"}, ""));

  // The same lock in another project: the slugs are asked for, no file.
  TempDir second;
  CurrentDirGuard inSecond(second.Path());
  WriteFile("lumvex.toml", added.at("lumvex.toml"));
  WriteFile("lumvex.lock", added.at("lumvex.lock"));
  runner.Modrinth().ClearRequests();
  const auto install = runner.Run({"install", "--yes"}, "");
  ExpectSuccess(install);
  EXPECT_EQ(install.out, kFourCached);
  EXPECT_THAT(fileRequests(runner.Modrinth()), IsEmpty());
  EXPECT_EQ(Snapshot(second.Path()), added);

  // A pack of the same files: the service names their projects, the files
  // come from the cache.
  std::filesystem::copy_file(first.Path() / "pack.mrpack", "pack.mrpack");
  runner.Modrinth().ClearRequests();
  const auto imported = runner.Run({"import", "pack.mrpack", "--dir", "third", "--yes"}, "");
  ExpectSuccess(imported);
  EXPECT_THAT(fileRequests(runner.Modrinth()), IsEmpty());
  for (const CatalogueMod* mod : {&kSodium, &kFabricAPI, &kClothConfigLatest, &kSkyHUD}) {
    const std::string jar = "mods/" + FileName(*mod);
    EXPECT_EQ(ReadFile(second.Path() / "third" / jar), added.at(jar));
  }
}

void OfflineRestoresFromTheCacheOrChangesNothing(CommandRunner& runner) {
  AddCatalogue(runner.Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD});
  ProjectDir project;
  const auto added = addFourPackages(runner, project.Path());
  const std::string sodiumJar = "mods/" + FileName(kSodium);
  const std::string skyJar = "mods/" + FileName(kSkyHUD);
  // Outside the project, by a relative path, which means the same on every
  // platform the program under test may run on.
  TempDir elsewhere;
  const std::string pack = std::filesystem::relative(elsewhere.Path() / "pack.mrpack", project.Path()).generic_string();
  ExpectSuccess(runner.Run({"export", "-o", pack}, ""));

  std::filesystem::remove(sodiumJar);
  std::filesystem::remove(skyJar);
  runner.Modrinth().ClearRequests();
  const auto restored = runner.Run({"install", "--offline", "--yes"}, "");
  ExpectSuccess(restored);
  EXPECT_EQ(restored.out,
            "Packages (4)\n"
            "  Cloth Config API     15.0.141         0.57 MiB  reuse\n"
            "  Fabric API           0.100.1+1.21     0.25 MiB  reuse\n"
            "  Sky HUD              2.3.0            1.50 MiB  cached\n"
            "  Sodium               0.6.0            0.75 MiB  cached\n"
            "Total download size: 0.00 MiB\n"
            "Proceed? [Y/n] y\n");
  EXPECT_THAT(runner.Modrinth().Requests(), IsEmpty());
  EXPECT_EQ(Snapshot(project.Path()), added);

  // lumvex.toml and lumvex.lock are as this machine resolved them: sync
  // needs no question to Modrinth either.
  std::filesystem::remove(sodiumJar);
  const auto synced = runner.Run({"sync", "--offline", "--yes"}, "");
  ExpectSuccess(synced);
  EXPECT_EQ(synced.out,
            "Packages (4)\n"
            "  Cloth Config API     15.0.141         0.57 MiB  reuse\n"
            "  Fabric API           0.100.1+1.21     0.25 MiB  reuse\n"
            "  Sky HUD              2.3.0            1.50 MiB  reuse\n"
            "  Sodium               0.6.0            0.75 MiB  cached\n"
            "Total download size: 0.00 MiB\n"
            "Proceed? [Y/n] y\n");
  EXPECT_EQ(Snapshot(project.Path()), added);
  const auto checked = runner.Run({"sync", "--check", "--offline"}, "");
  EXPECT_EQ(checked.out, "lumvex.lock matches lumvex.toml.\n");
  ExpectSuccess(checked);
  EXPECT_EQ(runner.Run({"sync", "--offline"}, "").out,
            "The files and lumvex.lock match lumvex.toml; nothing to sync.\n");
  EXPECT_THAT(runner.Modrinth().Requests(), IsEmpty());

  // A cache without those files: nothing is asked, nothing changes.
  const auto cleared = runner.Run({"cache", "clear"}, "");
  ExpectSuccess(cleared);
  EXPECT_EQ(cleared.out, "Removed 4 files (3.07 MiB).\n");
  std::filesystem::remove(sodiumJar);
  std::filesystem::remove(skyJar);
  const auto before = Snapshot(project.Path());
  const std::string missing = "Unexpected error: offline: 2 files are not cached: " + runner.Shown(skyJar) + ", " +
                              runner.Shown(sodiumJar) + "; nothing was changed\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"install", "--offline", "--yes"},
                                               {"doctor", "--fix", "--offline", "--yes"},
                                               {"sync", "--offline", "--yes"}}) {
    const auto refused = runner.Run(args, "");
    EXPECT_EQ(refused.exitCode, 2) << args.front();
    EXPECT_THAT(refused.out, ::testing::EndsWith(missing)) << args.front();
    EXPECT_EQ(Snapshot(project.Path()), before) << args.front();
  }
  // lumvex.toml edited since: only Modrinth can tell what the lock must be.
  WriteFile("lumvex.toml", ReadFile("lumvex.toml") + "# edited\n");
  const auto edited = Snapshot(project.Path());
  const std::string unproven =
      "Unexpected error: offline: lumvex.toml or lumvex.lock changed since lumvex last resolved them here, so sync "
      "needs Modrinth; nothing was changed (install --offline installs lumvex.lock as it is)\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"sync", "--offline", "--yes"}, {"sync", "--check", "--offline"}}) {
    const auto sync = runner.Run(args, "");
    EXPECT_EQ(sync.out, unproven) << args[1];
    EXPECT_EQ(sync.exitCode, 2) << args[1];
  }
  EXPECT_EQ(Snapshot(project.Path()), edited);

  // A pack import without the network makes every file the user's own;
  // with files the cache lacks, nothing at all.
  const auto imported = runner.Run({"import", pack, "--dir", "copy", "--offline", "--yes"}, "");
  EXPECT_EQ(imported.exitCode, 2);
  EXPECT_EQ(imported.out,
            "Unexpected error: offline: 4 files are not cached: " + runner.Shown("mods/cloth-config-15.0.141.jar") +
                ", " + runner.Shown("mods/fabric-api-0.100.1+1.21.jar") + ", " + runner.Shown(skyJar) + ", " +
                runner.Shown(sodiumJar) + "; nothing was changed\n");
  EXPECT_FALSE(std::filesystem::exists("copy"));
  EXPECT_THAT(runner.Modrinth().Requests(), IsEmpty());
}

void ADamagedEntryIsDownloadedAgainFromTheRecordedAddress(CommandRunner& runner) {
  const auto files = AddCatalogue(runner.Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD});
  ProjectDir project;
  const auto added = addFourPackages(runner, project.Path());
  const std::string sodiumJar = "mods/" + FileName(kSodium);
  const std::filesystem::path entry = cacheEntry(files.at(kSodium.versionID).sha512);
  ASSERT_EQ(ReadFile(entry), added.at(sodiumJar));

  // The service is down, the file host is not; the cached copy was altered.
  WriteFile(entry, "altered");
  std::filesystem::remove(sodiumJar);
  runner.Modrinth().Override("/v2/versions", 503, "");
  runner.Modrinth().Override("/v2/projects", 503, "");
  runner.Modrinth().ClearRequests();
  const auto repaired = runner.Run({"install", "--yes"}, "");
  ExpectSuccess(repaired);
  EXPECT_EQ(StableProgress(repaired.out),
            "Packages (4)\n"
            "  Cloth Config API     15.0.141         0.57 MiB  reuse\n"
            "  Fabric API           0.100.1+1.21     0.25 MiB  reuse\n"
            "  Sky HUD              2.3.0            1.50 MiB  reuse\n"
            "  Sodium               0.6.0            0.75 MiB  cached\n"
            "Total download size: 0.00 MiB\n"
            "Proceed? [Y/n] y\n"
            "The cached copy of " +
                FileName(kSodium) + " was damaged and is removed; downloading it again.\n" +
                ProgressLine(FileName(kSodium), "0.75"));
  const auto asked = [&runner] {
    std::vector<std::string> paths;
    for (const RecordedRequest& request : runner.Modrinth().Requests()) paths.push_back(request.path);
    return paths;
  };
  EXPECT_EQ(asked(), std::vector<std::string>{"/files/" + FileName(kSodium)});
  EXPECT_EQ(Snapshot(project.Path()), added);
  EXPECT_EQ(ReadFile(entry), added.at(sodiumJar));

  // Past the cache too, the recorded address is all a repair needs.
  std::filesystem::remove(sodiumJar);
  runner.Modrinth().ClearRequests();
  ExpectSuccess(runner.Run({"install", "--no-cache", "--yes"}, ""));
  EXPECT_EQ(asked(), std::vector<std::string>{"/files/" + FileName(kSodium)});
  EXPECT_EQ(Snapshot(project.Path()), added);

  // verify finds nothing wrong now, and removes what is damaged.
  WriteFile(entry, "altered again");
  const auto verified = runner.Run({"cache", "verify"}, "");
  ExpectSuccess(verified);
  EXPECT_EQ(verified.out, "Removed " + files.at(kSodium.versionID).sha512 +
                              ": its bytes no longer have that digest.\nVerified 4 files; 1 damaged and removed.\n");
  EXPECT_FALSE(std::filesystem::exists(entry));
}

}  // namespace lumvex::testing
