// Journeys of packages installed at paths of their own: a pack that puts
// files in other folders, under other names and switched off, and mods
// switched off and on again.
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "journeys.h"
#include "support/digest.h"
#include "support/mrpack.h"

namespace lumvex::testing {
namespace {

// Both newer releases reuse the project of a catalogue mod and differ in version ID, number and
// size, so update sees them as later versions of packages the lock already holds. Sky HUD's passes
// its dependencies on as well, so its libraries are still needed after the update.
const CatalogueMod kSodiumNewer{kSodium.project, "Sd061Vid", "0.6.1", 819200};
const CatalogueMod kSkyHUDNewer{kSkyHUD.project, "Sk240Vid", "2.4.0", 1677722, kSkyHUD.dependencies};

// A Fabric 1.21.1 pack whose index lists each file at the path given.
void writePack(const std::vector<std::pair<std::string, FakeFile>>& files) {
  // Builds the files array as text: a comma goes before each entry but the first, when entries is
  // still empty. Paths, digests and URLs are pasted in unescaped, so a path given here must hold
  // no quote or backslash.
  std::string entries;
  for (const auto& [path, file] : files) {
    entries += std::string(entries.empty() ? "" : ",") + R"({"path":")" + path + R"(","hashes":{"sha1":")" + file.sha1 +
               R"(","sha512":")" + file.sha512 + R"("},"downloads":[")" + file.url + R"("],"fileSize":)" +
               std::to_string(file.size) + "}";
  }
  WriteZip("pack.mrpack", {{"modrinth.index.json",
                            R"({"formatVersion":1,"game":"minecraft","versionId":"1","name":"Pack","files":[)" +
                                entries + R"(],"dependencies":{"minecraft":"1.21.1","fabric-loader":"0.16.9"}})"}});
}

// The lock's paths, in the lock's order.
std::vector<std::string> lockedPaths(const std::filesystem::path& lock) {
  std::vector<std::string> paths;
  const std::string text = ReadFile(lock);
  // The newline in the search text ties the match to the start of a line, so a key that merely
  // ends in "path" is not taken. The search goes on one character past the last match, and the
  // loop ends when find returns npos.
  for (std::size_t at = text.find("\npath = '"); at != std::string::npos; at = text.find("\npath = '", at + 1)) {
    // Nine is the length of the searched text, newline and opening quote included; the path then
    // runs up to the next single quote.
    const std::size_t start = at + 9;
    paths.push_back(text.substr(start, text.find('\'', start) - start));
  }
  return paths;
}

}  // namespace

// Each step starts from what the one before left: import, then four commands that must find
// nothing to do, then an update that has to keep folders and the switched-off state.
void APackKeepsItsPathsThroughSyncDoctorInstallAndUpdate(CommandRunner& runner) {
  const ProjectDir outside;
  auto files = AddCatalogue(runner.Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD});
  // Sodium shipped switched off; Sky HUD in a folder and under a name of
  // the pack's own; its libraries where lumvex would put them.
  writePack({{"mods/sodium.jar.disabled", files.at(kSodium.versionID)},
             {"mods/hud/sky-hud.jar", files.at(kSkyHUD.versionID)},
             {"mods/" + FileName(kFabricAPI), files.at(kFabricAPI.versionID)},
             {"mods/" + FileName(kClothConfigLatest), files.at(kClothConfigLatest.versionID)}});
  ExpectSuccess(runner.Run({"import", "pack.mrpack", "--dir", "copy", "--yes"}, ""));
  // From here on relative paths and commands work in the imported project. The guard is declared
  // after the outer ProjectDir, so it is undone first.
  const CurrentDirGuard inCopy("copy");
  // The two libraries are locked but get no entry, since Sky HUD needs them. The ".disabled"
  // ending of Sodium's path becomes enabled = false, and neither entry records the path the pack
  // chose.
  EXPECT_EQ(ReadFile("lumvex.toml"), kManifest +
                                         "\n[dependencies]\n"
                                         "skyhud = \"*\"\n"
                                         "sodium = { version = \"*\", enabled = false }\n");
  // In the lock's order, by project ID.
  const std::vector<std::string> imported{"mods/sodium.jar.disabled", "mods/cloth-config-15.0.141.jar",
                                          "mods/fabric-api-0.100.1+1.21.jar", "mods/hud/sky-hud.jar"};
  EXPECT_EQ(lockedPaths("lumvex.lock"), imported);

  // Taken before the four commands and compared after them. The sync below runs with --yes, so it
  // could write, and the snapshot shows that it did not.
  const auto asImported = Snapshot(".");
  const auto check = runner.Run({"sync", "--check"}, "");
  EXPECT_EQ(check.out, "lumvex.lock matches lumvex.toml.\n");
  ExpectSuccess(check);
  const auto sync = runner.Run({"sync", "--yes"}, "");
  EXPECT_EQ(sync.out, "The files and lumvex.lock match lumvex.toml; nothing to sync.\n");
  ExpectSuccess(sync);
  const auto install = runner.Run({"install", "--dry-run"}, "");
  EXPECT_EQ(install.out, "Every file matches lumvex.lock; nothing to install.\n");
  ExpectSuccess(install);
  const auto doctor = runner.Run({"doctor"}, "");
  EXPECT_EQ(doctor.exitCode, 0) << doctor.out;
  EXPECT_EQ(Snapshot("."), asImported);

  // New versions stay in their folders and switched off; a name of the
  // pack's own gives way to the new file's.
  ReleaseNewer(runner.Modrinth(), kSodiumNewer, files);
  ReleaseNewer(runner.Modrinth(), kSkyHUDNewer, files);
  ExpectSuccess(runner.Run({"update", "--yes"}, ""));
  // So mods/sodium.jar.disabled becomes mods/sodium-0.6.1.jar.disabled, and mods/hud/sky-hud.jar
  // becomes mods/hud/skyhud-2.4.0.jar. The two libraries have no newer release and keep their
  // paths.
  EXPECT_EQ(lockedPaths("lumvex.lock"),
            (std::vector<std::string>{"mods/sodium-0.6.1.jar.disabled", "mods/cloth-config-15.0.141.jar",
                                      "mods/fabric-api-0.100.1+1.21.jar", "mods/hud/skyhud-2.4.0.jar"}));
  // The listing names the folder "hud" as well as the files, and would show an old jar that update
  // had left beside its successor.
  EXPECT_EQ(ListTree("mods"), (std::vector<std::string>{"cloth-config-15.0.141.jar", "fabric-api-0.100.1+1.21.jar",
                                                        "hud", "hud/skyhud-2.4.0.jar", "sodium-0.6.1.jar.disabled"}));
  // A mod that is switched off is still updated with the new version's bytes, not just renamed.
  EXPECT_EQ(ReadFile("mods/sodium-0.6.1.jar.disabled"), FileBytes(kSodiumNewer));
  EXPECT_EQ(runner.Run({"sync", "--check"}, "").exitCode, 0);
}

}  // namespace lumvex::testing

namespace lumvex::testing {

// The snapshots are a chain: added is the state to return to, and expected is changed by hand to
// what each command should leave. An extra or missing file anywhere in the project therefore fails
// the comparison.
void DisableThenEnableRenamesTheFile(CommandRunner& runner) {
  ProjectDir dir;
  AddCatalogue(runner.Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD});
  WriteFile("lumvex.toml", kManifest);
  ExpectSuccess(runner.Run({"add", "sodium", "skyhud", "--yes"}, ""));
  const auto added = Snapshot(dir.Path());
  const std::string jar = "mods/" + FileName(kSodium);
  // The plan is the same for the dry run, the undone run and the real one, so it is built once. A
  // rename downloads nothing, hence 0.00 MiB.
  const std::string plan = "Moves (1)\n  Sodium     0.6.0     " + runner.Shown(jar) + " -> " +
                           runner.Shown(jar + ".disabled") + "\nTotal download size: 0.00 MiB\n";

  const auto dryRun = runner.Run({"disable", "sodium", "--dry-run"}, "");
  EXPECT_EQ(dryRun.out, plan + "Dry run: nothing was changed.\n");
  ExpectSuccess(dryRun);
  EXPECT_EQ(Snapshot(dir.Path()), added);

  // An edit of lumvex.toml while the run works undoes the rename.
  const std::string edited = ReadFile("lumvex.toml") + "# edited\n";
  // The callback writes the edit while the fake service answers this request, which puts it in the
  // middle of the run. The command must notice that the manifest is no longer the one it started
  // from.
  runner.Modrinth().WhileAnswering("/v2/tag/game_version", [&] { WriteFile(dir.Path() / "lumvex.toml", edited); });
  const auto undone = runner.Run({"disable", "sodium", "--yes"}, "");
  EXPECT_EQ(undone.out, plan + "Proceed? [Y/n] y\nUnexpected error: " + runner.Shown("lumvex.toml") +
                            " changed while lumvex ran; nothing was changed, run the command again\n");
  EXPECT_EQ(undone.exitCode, 2);
  // The user's edit survives, while the jar and the lock are as they were before the command.
  auto expected = added;
  expected["lumvex.toml"] = edited;
  EXPECT_EQ(Snapshot(dir.Path()), expected);

  const auto disabled = runner.Run({"disable", "sodium", "--yes"}, "");
  EXPECT_EQ(disabled.out, plan + "Proceed? [Y/n] y\n");
  ExpectSuccess(disabled);
  expected.erase(jar);
  expected[jar + ".disabled"] = FileBytes(kSodium);
  // The entry is rewritten in place of the plain "*" form, and the comment added by hand stays at
  // the end of the file.
  expected["lumvex.toml"] =
      kManifest + "\n[dependencies]\nskyhud = \"*\"\nsodium = { version = \"*\", enabled = false }\n# edited\n";
  std::string lock = added.at("lumvex.lock");
  // The replaced stretch is the 8 characters of "path = '", the jar's path and 1 closing quote.
  // Nothing else in the lock may change, as the bytes, and with them size and digest, are the
  // same.
  lock.replace(lock.find("path = '" + jar + "'"), 8 + jar.size() + 1, "path = '" + jar + ".disabled'");
  expected["lumvex.lock"] = lock;
  EXPECT_EQ(Snapshot(dir.Path()), expected);
  // With nothing to rename there is no question to answer, so the run needs neither --yes nor
  // input.
  EXPECT_EQ(runner.Run({"disable", "sodium"}, "").out, "sodium is disabled already.\n");
  EXPECT_EQ(runner.Run({"sync", "--check"}, "").exitCode, 0);

  // Back on, the project is as it was added, the edit aside.
  const auto enabled = runner.Run({"enable", "skyhud", "sodium", "--yes"}, "");
  // One name that needs nothing does not stop the other: Sky HUD gets a notice and Sodium alone is
  // in the plan.
  EXPECT_EQ(enabled.out, "skyhud is enabled already.\nMoves (1)\n  Sodium     0.6.0     " +
                             runner.Shown(jar + ".disabled") + " -> " + runner.Shown(jar) +
                             "\nTotal download size: 0.00 MiB\nProceed? [Y/n] y\n");
  ExpectSuccess(enabled);
  // Comparing with added also shows that the entry goes back to plain "*" and does not become
  // enabled = true.
  expected = added;
  expected["lumvex.toml"] = edited;
  EXPECT_EQ(Snapshot(dir.Path()), expected);

  // An entry switched off by hand is switched off by sync.
  WriteFile("lumvex.toml",
            kManifest + "\n[dependencies]\nskyhud = { version = \"*\", enabled = false }\nsodium = \"*\"\n");
  ExpectSuccess(runner.Run({"sync", "--yes"}, ""));
  // The libraries stay switched on although Sky HUD, which needs them, is now off.
  EXPECT_EQ(ListTree("mods"), (std::vector<std::string>{FileName(kClothConfigLatest), FileName(kFabricAPI),
                                                        FileName(kSkyHUD) + ".disabled", FileName(kSodium)}));
  EXPECT_EQ(runner.Run({"sync", "--check"}, "").exitCode, 0);

  // A dependency has no entry to switch.
  const auto dependency = runner.Run({"disable", "cloth-config"}, "");
  EXPECT_EQ(dependency.out, "Unexpected error: \"cloth-config\" is not in lumvex.toml: \"Sky HUD\" needs it\n");
  EXPECT_EQ(dependency.exitCode, 2);
  // A local file is renamed with its path in lumvex.toml and lumvex.lock.
  const std::string extra = "extra hud bytes";
  // The entries for the local file are appended by hand. The manifest ends in its [dependencies]
  // table, so a line added there lands in it; the lock entry's size, 15, and its digest must fit
  // these bytes or the install check at the end would not find a match.
  WriteFile("mods/extra.jar", extra);
  WriteFile("lumvex.toml", ReadFile("lumvex.toml") + "extra = { path = \"mods/extra.jar\" }\n");
  WriteFile("lumvex.lock", ReadFile("lumvex.lock") +
                               "\n[[package]]\nname = 'extra.jar'\nsource = 'local'\nversion = ''\ntype = 'mod'\n"
                               "path = 'mods/extra.jar'\nsize = 15\nsha512 = '" +
                               HexDigestOf(DigestKind::SHA512, extra) + "'\ndirect = true\n");
  const auto local = runner.Run({"disable", "extra", "--yes"}, "");
  EXPECT_EQ(local.out, "Moves (1)\n  extra.jar          " + runner.Shown("mods/extra.jar") + " -> " +
                           runner.Shown("mods/extra.jar.disabled") +
                           "\nTotal download size: 0.00 MiB\nProceed? [Y/n] y\n");
  ExpectSuccess(local);
  EXPECT_EQ(ReadFile("mods/extra.jar.disabled"), extra);
  EXPECT_FALSE(std::filesystem::exists("mods/extra.jar"));
  // A local file's entry is switched off through its path: the path gains ".disabled" and no
  // enabled key is added.
  EXPECT_TRUE(ReadFile("lumvex.toml").ends_with("extra = { path = \"mods/extra.jar.disabled\" }\n"));
  EXPECT_NE(ReadFile("lumvex.lock").find("path = 'mods/extra.jar.disabled'\n"), std::string::npos);
  EXPECT_EQ(runner.Run({"install", "--dry-run"}, "").out, "Every file matches lumvex.lock; nothing to install.\n");
}

}  // namespace lumvex::testing
