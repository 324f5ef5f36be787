/*
 * Plays user sessions against a fake Modrinth service and compares the results with exact expected
 * text. A journey fills the catalogue, writes or creates lumvex.toml, runs commands and then
 * checks output, exit code and a snapshot of the project directory. `AddCatalogue` returns the
 * published file data by version ID, from which the expected lock text and digests are built.
 * Steps inside a journey depend on the ones before, since directory, cache and request record
 * carry over; where a run must change nothing, a snapshot taken beforehand is compared with one
 * taken after.
 */
#include "journeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/json/parse.hpp>

#include <algorithm>

#include "cli_fixture.h"
#include "init_prompts.h"
#include "support/digest.h"
#include "support/fresh_cache.h"

namespace lumvex::testing {
namespace {

// Has no line break because typed answers are not echoed into the captured output: whatever the
// program prints next, such as "Canceled by user", follows on the same line.
const std::string kProceed = "Proceed? [Y/n] ";

}  // namespace

void InitThenAddWithDependencies(CommandRunner& runner) {
  ProjectDir dir;
  // Holds both versions of Cloth Config API, so the pin below has a choice to make, and Sodium,
  // which must stay out of the plan because nothing asks for it.
  const auto files =
      AddCatalogue(runner.Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest, kClothConfigOlder, kSkyHUD});

  const auto init = runner.Run({"init"}, kMyPackAnswers);
  EXPECT_EQ(init.out, kMyPackShown);
  ExpectSuccess(init);
  const std::string initialized = kMyPackManifest;
  EXPECT_EQ(Snapshot(dir.Path()), (std::map<std::string, std::string>{{"lumvex.toml", initialized}}));

  // The user pins Cloth Config API to the older of its two versions; Sky
  // HUD requires it and Fabric API without naming a version.
  const std::string pinned = initialized + "\n[dependencies]\ncloth-config = \"15.0.140\"\n";
  // Replaces the manifest that init wrote. The [dependencies] table comes last in the text, so the
  // line that add appends for Sky HUD falls into it.
  WriteFile("lumvex.toml", pinned);
  const auto add = runner.Run({"add", "skyhud"}, "y\n");
  // The pin wins over the newer 15.0.141, and the total is the sum of the three downloads: 0.50 +
  // 0.25 + 1.50 = 2.25 MiB. `StableProgress` is applied to runs that download; the rest of the
  // text is compared as printed.
  EXPECT_EQ(StableProgress(add.out),
            "Packages (3)\n"
            "  Cloth Config API     15.0.140         0.50 MiB  download\n"
            "  Fabric API           0.100.1+1.21     0.25 MiB  download\n"
            "  Sky HUD              2.3.0            1.50 MiB  download\n"
            "Total download size: 2.25 MiB\n" +
                kProceed + ProgressLine(FileName(kClothConfigOlder), "0.50") +
                ProgressLine(FileName(kFabricAPI), "0.25") + ProgressLine(FileName(kSkyHUD), "1.50"));
  ExpectSuccess(add);
  // Only the requested project gets a manifest line. Fabric API came in as a dependency, so it
  // appears in the lock and in mods but not in lumvex.toml, and its lock entry is built with false
  // where the two projects named in the manifest have true.
  EXPECT_EQ(Snapshot(dir.Path()),
            (std::map<std::string, std::string>{
                {"lumvex.toml", pinned + "skyhud = \"*\"\n"},
                {"lumvex.lock", "version = 1\n" + LockPackageText(kClothConfigOlder, files, true) +
                                    LockPackageText(kFabricAPI, files, false) +
                                    LockPackageText(kSkyHUD, files, true, {&kClothConfigOlder, &kFabricAPI})},
                {"mods/" + FileName(kClothConfigOlder), FileBytes(kClothConfigOlder)},
                {"mods/" + FileName(kFabricAPI), FileBytes(kFabricAPI)},
                {"mods/" + FileName(kSkyHUD), FileBytes(kSkyHUD)},
            }));
}

void AddByPageAddressTwice(CommandRunner& runner) {
  ProjectDir dir;
  const auto files = AddCatalogue(runner.Modrinth(), {kSodium, kFabricAPI});
  WriteFile("lumvex.toml", kManifest);

  // The empty line accepts the plan, because Y is the default of the prompt.
  const auto first = runner.Run({"add", "modrinth.com/mod/sodium"}, "\n");
  EXPECT_EQ(StableProgress(first.out),
            "Packages (1)\n"
            "  Sodium     0.6.0     0.75 MiB  download\n"
            "Total download size: 0.75 MiB\n" +
                kProceed + ProgressLine(FileName(kSodium), "0.75"));
  ExpectSuccess(first);
  const std::map<std::string, std::string> installed{
      {"lumvex.toml", kManifest + "\n[dependencies]\nsodium = \"*\"\n"},
      {"lumvex.lock", "version = 1\n" + LockPackageText(kSodium, files, true)},
      {"mods/" + FileName(kSodium), FileBytes(kSodium)},
  };
  EXPECT_EQ(Snapshot(dir.Path()), installed);

  // Without this the download of the first add would still be on record and the check at the end,
  // that the jar was not requested again, would fail.
  runner.Modrinth().ClearRequests();
  const auto again = runner.Run({"add", "modrinth.com/mod/sodium"}, "y\n");
  // A reused file keeps its own size in its row but adds nothing to the total, and with no
  // download there are no progress lines to normalise. The project must also stay byte for byte
  // the same, so the second add may not write a second sodium line.
  EXPECT_EQ(again.out,
            "Packages (1)\n"
            "  Sodium     0.6.0     0.75 MiB  reuse\n"
            "Total download size: 0.00 MiB\n" +
                kProceed);
  ExpectSuccess(again);
  EXPECT_EQ(Snapshot(dir.Path()), installed);
  EXPECT_TRUE(runner.Modrinth().RequestsTo("/files/" + FileName(kSodium)).empty());
}

void SearchInteractivelyThenWithoutHits(CommandRunner& runner) {
  ProjectDir dir;
  const auto files = AddCatalogue(runner.Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest});
  WriteFile("lumvex.toml", kManifest);

  // The input answers three prompts in turn: the query "api", hit number 2, and an empty line that
  // accepts the plan. Numbers count from 1, so 2 picks Cloth Config API; Sodium does not match the
  // query.
  const auto search = runner.Run({"search"}, "api\n2\n\n");
  EXPECT_EQ(StableProgress(search.out),
            "Enter search query: "
            "Found 2 projects\n"
            "  [1] Fabric API (modmuss50), mod, 12,345 downloads\n"
            "  [2] Cloth Config API (shedaniel), mod, 12,345 downloads\n"
            "Select item: "
            "Packages (1)\n"
            "  Cloth Config API     15.0.141     0.57 MiB  download\n"
            "Total download size: 0.57 MiB\n" +
                kProceed + ProgressLine(FileName(kClothConfigLatest), "0.57"));
  ExpectSuccess(search);
  const std::map<std::string, std::string> installed{
      {"lumvex.toml", kManifest + "\n[dependencies]\ncloth-config = \"*\"\n"},
      {"lumvex.lock", "version = 1\n" + LockPackageText(kClothConfigLatest, files, true)},
      {"mods/" + FileName(kClothConfigLatest), FileBytes(kClothConfigLatest)},
  };
  EXPECT_EQ(Snapshot(dir.Path()), installed);

  // With the query given as an argument there is no query prompt, and without hits no selection
  // either, so the run ends successfully on empty input.
  const auto nothing = runner.Run({"search", "shaders"}, "");
  EXPECT_EQ(nothing.out, "No results\n");
  ExpectSuccess(nothing);
  EXPECT_EQ(Snapshot(dir.Path()), installed);
}

void ScanPastAnUnknownFile(CommandRunner& runner) {
  ProjectDir dir;
  AddCatalogue(runner.Modrinth(), {kSodium, kFabricAPI});
  WriteFile("lumvex.toml", kManifest);
  // The known jars are stored under names without a version, unlike the published
  // fabric-api-0.100.1+1.21.jar and sodium-0.6.0.jar, so they cannot be found by their published
  // file name.
  WriteFile("mods/fabric-api.jar", FileBytes(kFabricAPI));
  WriteFile("mods/sodium.jar", FileBytes(kSodium));
  WriteFile("mods/tweaks.jar", "built at home");
  const auto before = Snapshot(dir.Path());

  const auto scan = runner.Run({"scan"}, "");
  const std::string stamp = "[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ";
  // The log lines carry the current time, so they are matched by pattern. `regex_match` has to
  // cover the whole stream, which means an extra or reordered line fails as well. The report goes
  // to standard error, and an unknown file does not make the exit code nonzero.
  EXPECT_TRUE(std::regex_match(
      scan.err, std::regex(stamp + "fabric-api\n" + stamp + "sodium\n" + stamp + "tweaks\\.jar is not on Modrinth\n")))
      << scan.err;
  EXPECT_EQ(scan.out, "");
  EXPECT_EQ(scan.exitCode, 0);
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

void DeclinedPlanAndFailedDownloadChangeNothing(CommandRunner& runner) {
  ProjectDir dir;
  const auto files = AddCatalogue(runner.Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD});
  WriteFile("lumvex.toml", kManifest);
  ExpectSuccess(runner.Run({"add", "sodium"}, "y\n"));
  const auto before = Snapshot(dir.Path());
  // The manifest, the lock and the Sodium jar. If the first add had not worked, the "nothing
  // changed" comparisons below would prove little.
  ASSERT_EQ(before.size(), 3u);

  // Shared by both runs, since a declined plan must leave the next one identical. Sodium is
  // already installed and is not counted: 0.57 + 0.25 + 1.50 = 2.32 MiB.
  const std::string plan =
      "Packages (4)\n"
      "  Cloth Config API     15.0.141         0.57 MiB  download\n"
      "  Fabric API           0.100.1+1.21     0.25 MiB  download\n"
      "  Sky HUD              2.3.0            1.50 MiB  download\n"
      "  Sodium               0.6.0            0.75 MiB  reuse\n"
      "Total download size: 2.32 MiB\n" +
      kProceed;
  const auto declined = runner.Run({"add", "skyhud"}, "n\n");
  EXPECT_EQ(declined.out, plan + "Canceled by user\n");
  ExpectSuccess(declined);
  EXPECT_EQ(Snapshot(dir.Path()), before);

  // The last download of the plan comes with other bytes, after the first
  // two were staged next to their targets.
  const std::string corrupted = "corrupted bytes";
  // Answers with status 200, so the download itself succeeds and only the digest comparison can
  // reject it. The 15 bytes also explain the 0.00 MiB in the expected progress line.
  runner.Modrinth().Override("/files/" + FileName(kSkyHUD), 200, corrupted,
                             {{"Content-Type", "application/java-archive"}});
  const auto failed = runner.Run({"add", "skyhud"}, "y\n");
  EXPECT_EQ(StableProgress(failed.out),
            plan + ProgressLine(FileName(kClothConfigLatest), "0.57") + ProgressLine(FileName(kFabricAPI), "0.25") +
                ProgressLine(FileName(kSkyHUD), "0.00") + "Unexpected error: SHA-512 mismatch for " +
                FileName(kSkyHUD) + ": expected " + files.at(kSkyHUD.versionID).sha512 + ", got " +
                HexSHA512(corrupted) + "\n");
  // The error message is part of standard output, so standard error has to be empty; exit code 2
  // marks the failure, while declining the plan counted as success.
  EXPECT_EQ(failed.err, "");
  EXPECT_EQ(failed.exitCode, 2);
  // Equal snapshots mean that the two good downloads were not left behind either, neither at their
  // targets nor as staged files beside them.
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

}  // namespace lumvex::testing

namespace lumvex::testing {
namespace {

// The API requests of a run (downloads left out).
std::vector<std::string> apiTargets(const FakeModrinth& modrinth) {
  // Keeps the order in which the service received the requests, so callers can check the sequence
  // as well as the number. Jars are served under /files/ and fall out through the prefix test.
  std::vector<std::string> targets;
  for (const RecordedRequest& request : modrinth.Requests()) {
    if (request.path.starts_with("/v2/")) targets.push_back(request.path);
  }
  return targets;
}

}  // namespace

void InstallOnAnotherMachineThenRepairAndPrune(CommandRunner& runner) {
  const auto files = AddCatalogue(runner.Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD});
  ProjectDir first;
  WriteFile("lumvex.toml", kManifest);
  ExpectSuccess(runner.Run({"add", "sodium", "skyhud", "--yes"}, ""));
  const auto added = Snapshot(first.Path());
  // The manifest, the lock and four jars: Sodium, Sky HUD and the two libraries Sky HUD requires.
  ASSERT_EQ(added.size(), 6u);

  // Only the manifest and the lock travel; install fetches the versions and
  // the slugs in bulk, one request each, and gives the same files.
  TempDir second;
  // Relative paths and commands refer to the second directory from here on. Being declared after
  // `second`, the guard is destroyed before it.
  CurrentDirGuard inSecond(second.Path());
  // Stands for the other machine's empty download cache. With the cache of the first add, the plan
  // below could not show all four packages as downloads.
  const FreshCache secondMachine;
  WriteFile("lumvex.toml", added.at("lumvex.toml"));
  WriteFile("lumvex.lock", added.at("lumvex.lock"));
  runner.Modrinth().ClearRequests();
  const auto install = runner.Run({"install", "--yes"}, "");
  ExpectSuccess(install);
  EXPECT_EQ(apiTargets(runner.Modrinth()), (std::vector<std::string>{"/v2/projects", "/v2/versions"}));
  // Here the prompt is followed by "y" and a line break because --yes prints the answer itself, so
  // `kProceed` alone would not match. The total is 0.57 + 0.25 + 1.50 + 0.75 = 3.07 MiB.
  EXPECT_EQ(StableProgress(install.out),
            "Packages (4)\n"
            "  Cloth Config API     15.0.141         0.57 MiB  download\n"
            "  Fabric API           0.100.1+1.21     0.25 MiB  download\n"
            "  Sky HUD              2.3.0            1.50 MiB  download\n"
            "  Sodium               0.6.0            0.75 MiB  download\n"
            "Total download size: 3.07 MiB\n"
            "Proceed? [Y/n] y\n" +
                ProgressLine(FileName(kClothConfigLatest), "0.57") + ProgressLine(FileName(kFabricAPI), "0.25") +
                ProgressLine(FileName(kSkyHUD), "1.50") + ProgressLine(FileName(kSodium), "0.75"));
  // `Snapshot` leaves the .lumvex folder out, since the two directories compare equal although
  // .lumvex/.gitignore exists here; that file is therefore read separately.
  EXPECT_EQ(Snapshot(second.Path()), added);
  EXPECT_EQ(ReadFile(".lumvex/.gitignore"), "# Written by lumvex; this folder belongs to this machine only.\n*\n");

  runner.Modrinth().ClearRequests();
  // Neither --yes nor input is given: with every file in place the command must finish without a
  // prompt and without any API request.
  const auto again = runner.Run({"install"}, "");
  EXPECT_EQ(again.out, "Every file matches lumvex.lock; nothing to install.\n");
  ExpectSuccess(again);
  EXPECT_THAT(apiTargets(runner.Modrinth()), ::testing::IsEmpty());

  // One file gone, one changed, one of the user's own: the check names each.
  const std::string sodiumJar = "mods/" + FileName(kSodium);
  const std::string fabricJar = "mods/" + FileName(kFabricAPI);
  std::filesystem::remove(sodiumJar);
  WriteFile(fabricJar, "edited");
  WriteFile("mods/mine.jar", "the user's own");
  const std::string untracked = "untracked: " + runner.Shown("mods/mine.jar") + " is not managed by lumvex\n";
  const auto doctor = runner.Run({"doctor"}, "");
  EXPECT_EQ(doctor.out, "missing: " + runner.Shown(sodiumJar) + " (Sodium 0.6.0) is not there\n" +
                            "changed: " + runner.Shown(fabricJar) +
                            " (Fabric API 0.100.1+1.21) does not have the SHA-512 lumvex.lock records\n" + untracked +
                            "2 problems found; 4 packages checked, 1 note; lumvex doctor --fix repairs 2.\n");
  EXPECT_EQ(doctor.exitCode, 1);
  // The locked versions, in bulk, for their Minecraft versions and loaders.
  EXPECT_THAT(apiTargets(runner.Modrinth()), ::testing::ElementsAre("/v2/versions"));

  const auto json = runner.Run({"doctor", "--json"}, "");
  EXPECT_EQ(json.exitCode, 1);
  const boost::json::value document = boost::json::parse(json.out);
  EXPECT_EQ(document.at("healthy"), false);
  EXPECT_EQ(document.at("packages"), 4);
  ASSERT_EQ(document.at("findings").as_array().size(), 3u);
  EXPECT_EQ(document.at("findings").at(0).at("kind"), "missing");
  // The JSON keeps the project path with forward slashes on every platform, so it is compared
  // without `Shown()`, unlike the text output above.
  EXPECT_EQ(document.at("findings").at(0).at("path").as_string(), sodiumJar);
  EXPECT_EQ(document.at("findings").at(2).at("severity"), "note");

  // The changed jar no longer has bytes lumvex installed: replacing it takes
  // --force with --yes, and the changed file is kept. Both files come from
  // this machine's download cache, filled by its install.
  const auto fixRefused = runner.Run({"doctor", "--fix", "--yes"}, "");
  EXPECT_EQ(fixRefused.exitCode, 2);
  // Only the end is compared, as doctor prints its findings before the plan. The total is 0.00 MiB
  // although Sodium is missing, because both files come from the cache.
  EXPECT_THAT(fixRefused.out,
              ::testing::EndsWith("Replaces files lumvex did not install (1)\n  " + runner.Shown(fabricJar) +
                                  "     kept as " + runner.Shown(fabricJar + ".lumvex-old") +
                                  "\nTotal download size: 0.00 MiB\nUnexpected error: the plan replaces "
                                  "files lumvex did not install; nothing was changed (--force replaces "
                                  "them and keeps each as <name>.lumvex-old)\n"));
  const auto fix = runner.Run({"doctor", "--fix", "--yes", "--force"}, "");
  EXPECT_EQ(fix.exitCode, 0) << fix.out;
  EXPECT_THAT(fix.out, ::testing::HasSubstr("Kept the previous " + runner.Shown(fabricJar) + " as " +
                                            runner.Shown(fabricJar + ".lumvex-old") + ".\n"));
  const std::string kept = fabricJar + ".lumvex-old";
  // The check after the repair counts the kept copy as a second untracked file, listed before
  // mine.jar. Notes alone leave the project healthy, hence exit code 0.
  EXPECT_THAT(fix.out, ::testing::EndsWith("untracked: " + runner.Shown(kept) + " is not managed by lumvex\n" +
                                           untracked + "Healthy: 4 packages checked, 2 notes.\n"));
  auto repaired = Snapshot(second.Path());
  EXPECT_EQ(repaired.at("mods/mine.jar"), "the user's own");
  EXPECT_EQ(repaired.at(kept), "edited");
  // With the two untracked files taken out, what remains must equal the first machine's project,
  // which proves that both the missing and the changed jar got their locked bytes back.
  repaired.erase("mods/mine.jar");
  repaired.erase(kept);
  EXPECT_EQ(repaired, added);

  // A lock that drops Sky HUD: install removes exactly the files that only
  // it needed and keeps the user's jar.
  WriteFile("lumvex.lock", "version = 1\n" + LockPackageText(kSodium, files, true));
  const auto prune = runner.Run({"install", "--yes"}, "");
  EXPECT_EQ(prune.exitCode, 0);
  EXPECT_EQ(prune.err, "Not in lumvex.lock yet: skyhud (run lumvex sync)\n");
  EXPECT_EQ(prune.out,
            "Packages (1)\n"
            "  Sodium     0.6.0     0.75 MiB  reuse\n"
            "Removes (3)\n"
            "  Cloth Config API     15.0.141         " +
                runner.Shown("mods/cloth-config-15.0.141.jar") +
                "\n"
                "  Fabric API           0.100.1+1.21     " +
                runner.Shown("mods/fabric-api-0.100.1+1.21.jar") +
                "\n"
                "  Sky HUD              2.3.0            " +
                runner.Shown("mods/skyhud-2.3.0.jar") +
                "\n"
                "Total download size: 0.00 MiB\n"
                "Proceed? [Y/n] y\n");
  // The .lumvex-old copy stays too: pruning takes away the installed Fabric API jar but not the
  // user's edited version of it.
  EXPECT_EQ(ListTree(second.Path() / "mods"),
            (std::vector<std::string>{FileName(kFabricAPI) + ".lumvex-old", "mine.jar", FileName(kSodium)}));

  // A lock whose digest the named version does not publish fails before
  // anything changes.
  std::string wrongDigest = "version = 1\n" + LockPackageText(kSodium, files, true);
  // Overwrites four characters with four others, so the digest keeps its length and the failure
  // comes from comparing it with the published files rather than from a malformed lock.
  wrongDigest.replace(wrongDigest.find(files.at(kSodium.versionID).sha512), 4, "0000");
  WriteFile("lumvex.lock", wrongDigest);
  // Taken after the altered lock is written, so the comparison also shows that the refused install
  // leaves that lock as it is.
  const auto before = Snapshot(second.Path());
  const auto refused = runner.Run({"install", "--yes"}, "");
  EXPECT_EQ(refused.out,
            "Unexpected error: version \"0.6.0\" of \"Sodium\" has no file with the SHA-512 that lumvex.lock records "
            "for \"mods/sodium-0.6.0.jar\"\n");
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(Snapshot(second.Path()), before);
}

}  // namespace lumvex::testing
