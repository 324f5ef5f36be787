// Journeys of a project after its first install: projects updated, removed,
// added and dropped by hand, and the check for newer versions.
#include <gtest/gtest.h>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "cli_fixture.h"
#include "journeys.h"

namespace lumvex::testing {
namespace {

// The prompt has no line break of its own. An answer read from input is not echoed, so "Canceled
// by user" or the first progress line follows it directly, while a run with --yes prints "y" and a
// line break after it.
const std::string kProceed = "Proceed? [Y/n] ";

// The fields are the project, the version's ID, its number, its size in bytes and what it needs.
// The size shows up in expected plans: 409600 / 1048576 = 0.39 MiB. The dependency on Fabric API
// is what keeps Fabric API installed when Sky HUD is removed.
inline const CatalogueMod kIris{{.id = "YL57xq9U", .slug = "iris", .title = "Iris Shaders", .author = "coderbot"},
                                "Ir180Vid",
                                "1.8.0",
                                409600,
                                {{.projectId = "P7dR8mSH"}}};
// 307200 bytes are shown as 0.29 MiB. Together with the 1677722 bytes of Sky HUD 2.4.0 (1.60 MiB)
// they give the total of 1.89 MiB expected in the first update plan, so a changed size here
// changes that text too.
inline const CatalogueMod kOwoLib{
    {.id = "Ow0L1bPr", .slug = "owo-lib", .title = "owo-lib", .author = "glisco"}, "Ow012Vid", "0.12.0", 307200};
// Sky HUD's next version needs owo-lib instead of Cloth Config API.
inline const CatalogueMod kSkyHUDNext{
    kSkyHUD.project, "Sk240Vid", "2.4.0", 1677722, {{.projectId = "P7dR8mSH"}, {.projectId = "Ow0L1bPr"}}};
// Takes the project from the installed mod, so that both versions share one project ID and the
// program sees a newer version and not a second mod.
inline const CatalogueMod kSodiumNext{kSodium.project, "Sd061Vid", "0.6.1", 819200};
inline const CatalogueMod kFabricAPINext{kFabricAPI.project, "Fa01010V", "0.101.0+1.21", 272629};
// A Sky HUD that needs exactly the next Fabric API.
inline const CatalogueMod kSkyHUDPinning{
    kSkyHUD.project, "Sk250Vid", "2.5.0", 1677722, {{.versionId = "Fa01010V", .projectId = "P7dR8mSH"}}};

// The key of a mod's jar in the map that Snapshot returns, which names files relative to the
// project folder.
std::string jar(const CatalogueMod& mod) { return "mods/" + FileName(mod); }

// The API requests of a run (downloads left out).
std::size_t apiRequests(const FakeModrinth& modrinth) {
  std::size_t count = 0;
  // API paths begin with /v2/ and the paths of downloads do not, so a run that also fetches jars
  // still gives the number of its API calls.
  for (const RecordedRequest& request : modrinth.Requests()) count += request.path.starts_with("/v2/") ? 1 : 0;
  return count;
}

// Alpha Mod needs Beta Library of any version, Sigma Addon exactly Beta
// Library 0.99.0, an older version than the newest.
inline const CatalogueMod kBetaLibraryNext{
    {.id = "BetaL1bP", .slug = "beta-library", .title = "Beta Library", .author = "beta"},
    "BetaV100",
    "0.100.1",
    204800};
// As plain text "0.99.0" would sort after "0.100.1". The journey expects the move to it under
// Downgrades, which holds only if the parts are compared as numbers or the order comes from
// elsewhere than the text.
inline const CatalogueMod kBetaLibrary{kBetaLibraryNext.project, "BetaV099", "0.99.0", 196608};
inline const CatalogueMod kAlphaMod{{.id = "AlphaM0d", .slug = "alpha-mod", .title = "Alpha Mod", .author = "alpha"},
                                    "AlphaV06",
                                    "0.6.0",
                                    102400,
                                    {{.projectId = "BetaL1bP"}}};
// Naming the version ID besides the project makes the need exact. Alpha Mod gives the project
// alone, so 0.99.0 is the one version of Beta Library that suits both.
inline const CatalogueMod kSigmaAddon{
    {.id = "S1gmaAdd", .slug = "sigma-addon", .title = "Sigma Addon", .author = "sigma"},
    "SigmaV20",
    "2.0.0",
    153600,
    {{.versionId = "BetaV099", .projectId = "BetaL1bP"}}};
// Host Mod declares Rival Mod incompatible.
inline const CatalogueMod kHostMod{{.id = "H0stM0d0", .slug = "host-mod", .title = "Host Mod", .author = "host"},
                                   "HostV100",
                                   "1.0.0",
                                   102400,
                                   {{.projectId = "R1valM0d", .dependencyType = "incompatible"}}};
// Odd Addon names a version of Host Mod as Rival Mod's.
inline const CatalogueMod kOddAddon{{.id = "OddAdd0n", .slug = "odd-addon", .title = "Odd Addon", .author = "odd"},
                                    "OddV1000",
                                    "1.0.0",
                                    102400,
                                    {{.versionId = "HostV100", .projectId = "R1valM0d"}}};
// Rival Mod and Host Mod have one version each in the catalogue, so the solver has no other
// version to fall back on and must explain the conflict. A second version of either would change
// the expected explanation.
inline const CatalogueMod kRivalMod{
    {.id = "R1valM0d", .slug = "rival-mod", .title = "Rival Mod", .author = "rival"}, "RivalV10", "1.0.0", 102400};

// Chan Mod's newest version is a beta; Beta Only has betas alone.
inline const CatalogueMod kChanMod{
    {.id = "Chan0Mod", .slug = "chan-mod", .title = "Chan Mod", .author = "chan"}, "ChanV100", "1.0.0", 102400};
inline const CatalogueMod kChanModBeta{kChanMod.project, "ChanV11b", "1.1.0-beta.1", 104448};
inline const CatalogueMod kGamma{
    {.id = "Gamma0Md", .slug = "gamma", .title = "Gamma", .author = "gamma"}, "GammaV10", "1.0.0", 51200};
inline const CatalogueMod kGammaBeta{kGamma.project, "GammaV2b", "2.0.0-beta.1", 52224};
// Kept out of AddCatalogue: the journeys add the bare project and then publish this version with
// releaseBeta, so that no release of it exists at first.
inline const CatalogueMod kBetaOnly{
    {.id = "BetaOnly", .slug = "beta-only", .title = "Beta Only", .author = "beta"}, "BoV20b01", "2.0.0-beta.1", 51200};

// Publishes a catalogue mod's version as a beta, newer than the others.
void releaseBeta(FakeModrinth& modrinth, const CatalogueMod& mod, std::map<std::string, FakeFile>& files) {
  // The file map is handed on by reference, because LockPackageText later needs the file of the
  // new version to write its expected lock entry.
  ReleaseNewer(modrinth, mod, files, {.versionType = "beta"});
}

// Tide, Wave and Reef have releases for 1.21.1; Tide's 0.5.9 and Wave's
// 1.1.0 come later for 1.20.1 alone, Reef has none there.
inline const CatalogueMod kTide{
    {.id = "T1deM0d0", .slug = "tide", .title = "Tide", .author = "tide"}, "TideV060", "0.6.0", 51200};
inline const CatalogueMod kWave{
    {.id = "WaveM0d0", .slug = "wave", .title = "Wave", .author = "wave"}, "WaveV100", "1.0.0", 51200};
inline const CatalogueMod kReef{
    {.id = "ReefM0d0", .slug = "reef", .title = "Reef", .author = "reef"}, "ReefV100", "1.0.0", 51200};

// Publishes a version of a catalogue mod for Minecraft 1.20.1 alone, newer
// than the others.
void releaseFor1201(FakeModrinth& modrinth, const CatalogueMod& mod, std::map<std::string, FakeFile>& files) {
  // The version number may be lower than that of an earlier release: Tide 0.5.9 is published after
  // 0.6.0 and is still expected as a downgrade, so a late release does not by itself count as an
  // update.
  ReleaseNewer(modrinth, mod, files, {.gameVersion = "1.20.1", .datePublished = "2024-07-01T00:00:00Z"});
}

// The version types each bulk update check asked for, by the number of
// digests it sent.
std::multimap<std::size_t, std::string> askedVersionTypes(const FakeModrinth& modrinth) {
  // A multimap, since two checks may send the same number of digests. It sorts by that number, so
  // checks of different sizes compare equal to the expectation whatever order they were sent in.
  std::multimap<std::size_t, std::string> asked;
  for (const std::string& sent : modrinth.BodiesTo("/v2/version_files/update")) {
    const boost::json::object body = boost::json::parse(sent).as_object();
    const boost::json::value* types = body.if_contains("version_types");
    // A body without version_types is recorded as the bare word none, which no JSON value
    // serializes to, so a missing field cannot be mistaken for a sent one. A body without hashes
    // makes at() throw, which fails the test.
    asked.emplace(body.at("hashes").as_array().size(), types == nullptr ? "none" : boost::json::serialize(*types));
  }
  return asked;
}

}  // namespace

// Follows one project through a check, an update of one mod, an update of the rest and a pin. The
// steps build on each other: each expects the files and the lock that the step before left, so a
// new step in the middle shifts the expectations after it.
void OutdatedThenUpdateOneThenAll(CommandRunner& runner) {
  ProjectDir dir;
  auto files = AddCatalogue(runner.Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD, kOwoLib});
  WriteFile("lumvex.toml", kManifest);
  ExpectSuccess(runner.Run({"add", "sodium", "skyhud", "--yes"}, ""));
  // Taken before newer versions are published. It serves both as proof that a declined update
  // changes nothing and as the base of the expected state after the accepted one.
  const auto installed = Snapshot(dir.Path());

  // With --exit-code the check ends with 0 when nothing is outdated and with 1 when something is.
  // Without the flag it ends with 0 in both cases, as the runs below show.
  const auto current = runner.Run({"outdated", "--exit-code"}, "");
  EXPECT_EQ(current.out, "Every package is up to date.\n");
  ExpectSuccess(current);

  ReleaseNewer(runner.Modrinth(), kSkyHUDNext, files);
  ReleaseNewer(runner.Modrinth(), kSodiumNext, files);
  // Forgets the requests made by the add, so that the count below covers the next run alone.
  runner.Modrinth().ClearRequests();
  const std::string bothOutdated =
      "Outdated (2)\n"
      "  Sky HUD     2.3.0     -> 2.4.0\n"
      "  Sodium      0.6.0     -> 0.6.1\n";
  const auto outdated = runner.Run({"outdated"}, "");
  EXPECT_EQ(outdated.out, bothOutdated);
  ExpectSuccess(outdated);
  // Four packages are installed by now (Sodium, Sky HUD, Fabric API and Cloth Config API), yet one
  // request must do: the check asks about them in bulk and not one by one.
  EXPECT_EQ(apiRequests(runner.Modrinth()), 1u);
  const auto exitCode = runner.Run({"outdated", "--exit-code"}, "");
  EXPECT_EQ(exitCode.out, bothOutdated);
  EXPECT_EQ(exitCode.exitCode, 1);
  const auto json = runner.Run({"outdated", "--json"}, "");
  ExpectSuccess(json);
  // Compared as parsed values, so spacing and the order of keys within an object do not matter.
  // The order of the array does: Sky HUD comes before Sodium, as in the text listing.
  const boost::json::value document = boost::json::parse(json.out);
  EXPECT_EQ(document, boost::json::parse(R"({"outdated": [
      {"name": "Sky HUD", "project_id": "Xq7Lm2Pa", "version_id": "Pz5Nd9Ce", "version": "2.3.0",
       "version_type": "release", "newest_version_id": "Sk240Vid", "newest_version": "2.4.0",
       "newest_version_type": "release"},
      {"name": "Sodium", "project_id": "AANobbMI", "version_id": "Sd060Vid", "version": "0.6.0",
       "version_type": "release", "newest_version_id": "Sd061Vid", "newest_version": "0.6.1",
       "newest_version_type": "release"}]})"));

  // Sky HUD alone moves: owo-lib comes, Cloth Config API goes, Sodium and
  // Fabric API keep their versions.
  const std::string plan =
      "Packages (2)\n"
      "  Sky HUD     2.4.0      1.60 MiB  download\n"
      "  owo-lib     0.12.0     0.29 MiB  download\n"
      "Updates (1)\n"
      "  Sky HUD     2.3.0     -> 2.4.0\n"
      "Removes (1)\n"
      "  Cloth Config API     15.0.141     " +
      runner.Shown("mods/cloth-config-15.0.141.jar") +
      "\n"
      "Total download size: 1.89 MiB\n" +
      kProceed;
  // Declining is not a failure: the exit code is 0, and the snapshot below shows that neither a
  // jar nor the lock was touched.
  const auto declined = runner.Run({"update", "skyhud"}, "n\n");
  EXPECT_EQ(declined.out, plan + "Canceled by user\n");
  ExpectSuccess(declined);
  EXPECT_EQ(Snapshot(dir.Path()), installed);

  const auto update = runner.Run({"update", "skyhud"}, "y\n");
  // No line break stands between the plan and the first progress line, because the "y" came from
  // input and was not printed.
  EXPECT_EQ(StableProgress(update.out),
            plan + ProgressLine(FileName(kSkyHUDNext), "1.60") + ProgressLine(FileName(kOwoLib), "0.29"));
  ExpectSuccess(update);
  // Starts from the old snapshot and changes just what the update may change. The jars of Sodium
  // and Fabric API and lumvex.toml are thereby checked to be the same byte for byte.
  auto expected = installed;
  expected.erase(jar(kClothConfigLatest));
  expected.erase(jar(kSkyHUD));
  expected[jar(kOwoLib)] = FileBytes(kOwoLib);
  expected[jar(kSkyHUDNext)] = FileBytes(kSkyHUDNext);
  // The lock orders its packages by project ID and not by title: AANobbMI (Sodium), Ow0L1bPr
  // (owo-lib), P7dR8mSH (Fabric API), Xq7Lm2Pa (Sky HUD). The list of dependencies follows the
  // same order. The flag tells a mod the user asked for (true) from one that came as a dependency
  // (false).
  expected["lumvex.lock"] = "version = 1\n" + LockPackageText(kSodium, files, true) +
                            LockPackageText(kOwoLib, files, false) + LockPackageText(kFabricAPI, files, false) +
                            LockPackageText(kSkyHUDNext, files, true, {&kOwoLib, &kFabricAPI});
  EXPECT_EQ(Snapshot(dir.Path()), expected);

  const auto sodiumOnly = runner.Run({"outdated"}, "");
  EXPECT_EQ(sodiumOnly.out, "Outdated (1)\n  Sodium     0.6.0     -> 0.6.1\n");

  // Without a name the update looks at every package. Sky HUD and owo-lib are at their newest, so
  // Sodium alone is in the plan. The prompt is still printed with --yes, answered with "y".
  const auto all = runner.Run({"update", "--yes"}, "");
  EXPECT_EQ(StableProgress(all.out),
            "Packages (1)\n"
            "  Sodium     0.6.1     0.78 MiB  download\n"
            "Updates (1)\n"
            "  Sodium     0.6.0     -> 0.6.1\n"
            "Total download size: 0.78 MiB\n"
            "Proceed? [Y/n] y\n" +
                ProgressLine(FileName(kSodiumNext), "0.78"));
  ExpectSuccess(all);
  EXPECT_EQ(ListTree(dir.Path() / "mods"), (std::vector<std::string>{FileName(kFabricAPI), FileName(kOwoLib),
                                                                     FileName(kSkyHUDNext), FileName(kSodiumNext)}));
  const auto nothing = runner.Run({"update"}, "");
  EXPECT_EQ(nothing.out, "Everything is up to date; nothing to update.\n");
  ExpectSuccess(nothing);
  EXPECT_EQ(runner.Run({"outdated", "--exit-code"}, "").out, "Every package is up to date.\n");

  // The user pins Fabric API; a Sky HUD that needs another Fabric API
  // cannot come, so the installed one stays, and a pinned project named to
  // update is left alone.
  WriteFile("lumvex.toml", ReadFile("lumvex.toml") + "fabric-api = \"0.100.1+1.21\"\n");
  // Brings the pin into the lock before the newer versions are published, so that the snapshot
  // below already holds it and the two updates that follow have nothing of their own to write.
  ExpectSuccess(runner.Run({"sync", "--yes"}, ""));
  ReleaseNewer(runner.Modrinth(), kFabricAPINext, files);
  ReleaseNewer(runner.Modrinth(), kSkyHUDPinning, files);
  const auto pinnedBefore = Snapshot(dir.Path());
  // Sky HUD 2.5.0 needs Fabric API 0.101.0 and the pin allows 0.100.1 alone. The update then keeps
  // 2.3.0's successor 2.4.0, which takes any Fabric API, and ends as a success with nothing to do.
  const auto blocked = runner.Run({"update", "skyhud", "--yes"}, "");
  EXPECT_EQ(blocked.out, "Everything is up to date; nothing to update.\n");
  ExpectSuccess(blocked);
  EXPECT_EQ(Snapshot(dir.Path()), pinnedBefore);
  // Needs neither --yes nor input: with nothing to change there is no plan and no prompt.
  const auto pinned = runner.Run({"update", "fabric-api"}, "");
  EXPECT_EQ(pinned.out,
            "fabric-api is pinned to 0.100.1+1.21 in lumvex.toml; left as it is.\n"
            "Everything is up to date; nothing to update.\n");
  ExpectSuccess(pinned);
  EXPECT_EQ(Snapshot(dir.Path()), pinnedBefore);
}

// Covers the type of a version (release or beta) in the lock, the listing and the update check,
// then a change of the Minecraft version made by hand in lumvex.toml, which turns the same
// packages into updates, a downgrade and one without any fitting version.
void VersionTypesAndAHandChangeOfMinecraft(CommandRunner& runner) {
  ProjectDir dir;
  auto files = AddCatalogue(runner.Modrinth(), {kTide, kWave, kReef});
  // Adds the project without a version, so that the beta published next is the first and sole one.
  // The add below then has to take it although no channel was given.
  runner.Modrinth().AddProject(kBetaOnly.project);
  releaseBeta(runner.Modrinth(), kBetaOnly, files);
  WriteFile("lumvex.toml", kManifest);
  ExpectSuccess(runner.Run({"add", "tide", "wave", "reef", "beta-only", "--yes"}, ""));

  // The lock keeps the type of the beta alone.
  std::string betaPackage = LockPackageText(kBetaOnly, files, true);
  // The first "type = " in the entry is the package's own type, and the new line belongs right
  // before it. A second search would stop inside "version_type = ", which contains the same text.
  // Releases have no such line in the lock.
  betaPackage.insert(betaPackage.find("type = "), "version_type = 'beta'\n");
  EXPECT_EQ(ReadFile("lumvex.lock"), "version = 1\n" + betaPackage + LockPackageText(kReef, files, true) +
                                         LockPackageText(kTide, files, true) + LockPackageText(kWave, files, true));
  const auto list = runner.Run({"list"}, "");
  // The "(beta)" mark counts towards the width of the version column: "2.0.0-beta.1 (beta)" has 19
  // characters, so "1.0.0" is filled up with 14 spaces before the gap of 5. The path column is
  // filled up in the same way.
  EXPECT_EQ(list.out,
            "Packages (4)\n"
            "  Beta Only     2.0.0-beta.1 (beta)     mod     " +
                runner.Shown("mods/beta-only-2.0.0-beta.1.jar") +
                "     direct\n"
                "  Reef          1.0.0                   mod     " +
                runner.Shown("mods/reef-1.0.0.jar") +
                "                 direct\n"
                "  Tide          0.6.0                   mod     " +
                runner.Shown("mods/tide-0.6.0.jar") +
                "                 direct\n"
                "  Wave          1.0.0                   mod     " +
                runner.Shown("mods/wave-1.0.0.jar") + "                 direct\n");
  ExpectSuccess(list);

  // Each package is asked for no less stable a type than it has.
  runner.Modrinth().ClearRequests();
  const auto current = runner.Run({"outdated", "--exit-code"}, "");
  EXPECT_EQ(current.out, "Every package is up to date.\n");
  ExpectSuccess(current);
  // One bulk request carries one list of version types for all its digests, so the packages are
  // split by type: Beta Only goes alone and may get a release or a beta, while the three releases
  // go together and ask for releases.
  EXPECT_EQ(askedVersionTypes(runner.Modrinth()),
            (std::multimap<std::size_t, std::string>{{1, R"(["release","beta"])"}, {3, R"(["release"])"}}));

  // Minecraft 1.20.1 by hand: Tide has only an older version there, Reef
  // none; Beta Only's release and Wave's 1.1.0 are updates.
  releaseFor1201(runner.Modrinth(), {kTide.project, "TideV059", "0.5.9", 51200}, files);
  releaseFor1201(runner.Modrinth(), {kWave.project, "WaveV110", "1.1.0", 51200}, files);
  releaseFor1201(runner.Modrinth(), {kBetaOnly.project, "BoV20000", "2.0.0", 51200}, files);
  std::string manifest = ReadFile("lumvex.toml");
  // Both numbers have 6 characters. Should the manifest no longer contain 1.21.1, find gives npos
  // and replace throws, so the test stops here and does not go on with an unchanged file. The lock
  // is left as it was, for 1.21.1.
  manifest.replace(manifest.find("1.21.1"), 6, "1.20.1");
  WriteFile("lumvex.toml", manifest);
  // The heading counts all four rows, also those that offer no update: Reef without a version and
  // Tide with an older one. They are part of the listing on standard output, so standard error
  // stays empty.
  const auto changed = runner.Run({"outdated", "--exit-code"}, "");
  EXPECT_EQ(changed.out,
            "Outdated (4)\n"
            "  Beta Only     2.0.0-beta.1 (beta)     -> 2.0.0\n"
            "  Reef          1.0.0                   no version for Minecraft 1.20.1 on fabric\n"
            "  Tide          0.6.0                   no newer version for Minecraft 1.20.1 on fabric; newest 0.5.9\n"
            "  Wave          1.0.0                   -> 1.1.0\n");
  EXPECT_EQ(changed.err, "");
  EXPECT_EQ(changed.exitCode, 1);

  // Without Reef, update moves Tide down as the new Minecraft version needs,
  // and says so.
  manifest.erase(manifest.find("reef = "), std::string("reef = \"*\"\n").size());
  WriteFile("lumvex.toml", manifest);
  const auto update = runner.Run({"update", "--yes"}, "");
  // Packages counts what is downloaded and the sections below it say why: two updates and a
  // downgrade make three. Reef is removed and adds nothing to the total of 3 x 51200 bytes, 0.15
  // MiB.
  EXPECT_EQ(StableProgress(update.out),
            "Packages (3)\n"
            "  Beta Only     2.0.0     0.05 MiB  download\n"
            "  Tide          0.5.9     0.05 MiB  download\n"
            "  Wave          1.1.0     0.05 MiB  download\n"
            "Updates (2)\n"
            "  Beta Only     2.0.0-beta.1     -> 2.0.0\n"
            "  Wave          1.0.0            -> 1.1.0\n"
            "Downgrades (1)\n"
            "  Tide     0.6.0     -> 0.5.9\n"
            "Removes (1)\n"
            "  Reef     1.0.0     " +
                runner.Shown("mods/reef-1.0.0.jar") +
                "\n"
                "Total download size: 0.15 MiB\n"
                "Proceed? [Y/n] y\n" +
                ProgressLine("beta-only-2.0.0.jar", "0.05") + ProgressLine("tide-0.5.9.jar", "0.05") +
                ProgressLine("wave-1.1.0.jar", "0.05"));
  ExpectSuccess(update);
  EXPECT_EQ(ListTree(dir.Path() / "mods"),
            (std::vector<std::string>{"beta-only-2.0.0.jar", "tide-0.5.9.jar", "wave-1.1.0.jar"}));
  // Beta Only is now at its release 2.0.0, so the line that marked it as a beta must be gone from
  // the lock.
  EXPECT_EQ(ReadFile("lumvex.lock").find("version_type"), std::string::npos);
  const auto after = runner.Run({"outdated", "--exit-code"}, "");
  EXPECT_EQ(after.out, "Every package is up to date.\n");
  ExpectSuccess(after);
}

// Checks which files and entries a removal takes along: dependencies that nothing else needs go,
// shared ones stay, and a local entry goes without its jar. The expected snapshot is carried from
// one removal to the next.
void RemoveProjectsAndALocalEntry(CommandRunner& runner) {
  ProjectDir dir;
  auto files = AddCatalogue(runner.Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD, kIris});
  WriteFile("lumvex.toml", kManifest);
  ExpectSuccess(runner.Run({"add", "skyhud", "iris", "sodium", "--yes"}, ""));
  // A hand-written comment, and a jar of the user's own declared as local.
  const std::string manifest = kManifest +
                               "\n[dependencies]\n"
                               "iris = \"*\"\n"
                               "# the HUD the whole server uses\n"
                               "skyhud = \"*\"\n"
                               "sodium = \"*\"\n"
                               "tweaks = { path = \"mods/tweaks.jar\" }\n";
  WriteFile("lumvex.toml", manifest);
  WriteFile("mods/tweaks.jar", "built at home");
  // Written by hand in the form the lock uses for a local file. The size of 13 is the length of
  // "built at home", so the two have to change together.
  const std::string localPackage =
      "\n[[package]]\nname = 'tweaks'\nsource = 'local'\nversion = ''\ntype = 'mod'\npath = 'mods/tweaks.jar'\n"
      "size = 13\nsha512 = ''\ndirect = true\n";
  const std::string lockHeader = "version = 1\n";
  // Cuts the header off the real lock and puts the local package between it and the rest, since
  // the expected locks below have the local package first.
  WriteFile("lumvex.lock", lockHeader + localPackage + ReadFile("lumvex.lock").substr(lockHeader.size()));
  const auto installed = Snapshot(dir.Path());

  // Mods that are dependencies are refused with the name of the mod that needs them, and unknown
  // names with another message. Both end with 2, apart from the 1 that outdated and sync --check
  // use for a difference found.
  const auto dependency = runner.Run({"remove", "cloth-config"}, "");
  EXPECT_EQ(dependency.out, "Unexpected error: \"cloth-config\" is not in lumvex.toml: \"Sky HUD\" needs it\n");
  EXPECT_EQ(dependency.exitCode, 2);
  const auto unknown = runner.Run({"remove", "lithium"}, "");
  EXPECT_EQ(unknown.out, "Unexpected error: \"lithium\" is not in lumvex.toml or lumvex.lock\n");
  EXPECT_EQ(unknown.exitCode, 2);

  const std::string plan =
      "Removes (2)\n"
      "  Cloth Config API     15.0.141     " +
      runner.Shown("mods/cloth-config-15.0.141.jar") +
      "\n"
      "  Sky HUD              2.3.0        " +
      runner.Shown("mods/skyhud-2.3.0.jar") +
      "\n"
      "Total download size: 0.00 MiB\n" +
      kProceed;
  // The short form rm must give the same plan as remove, which the next run is compared with.
  const auto declined = runner.Run({"rm", "skyhud"}, "n\n");
  EXPECT_EQ(declined.out, plan + "Canceled by user\n");
  ExpectSuccess(declined);
  EXPECT_EQ(Snapshot(dir.Path()), installed);

  // Named by project ID: Sky HUD and Cloth Config API go, Fabric API stays
  // for Iris; the entry goes with its comment.
  const auto removed = runner.Run({"remove", "Xq7Lm2Pa"}, "y\n");
  // Compared without StableProgress, as a removal downloads nothing and prints no progress lines.
  EXPECT_EQ(removed.out, plan);
  ExpectSuccess(removed);
  auto expected = installed;
  expected.erase(jar(kClothConfigLatest));
  expected.erase(jar(kSkyHUD));
  expected["lumvex.toml"] = kManifest +
                            "\n[dependencies]\n"
                            "iris = \"*\"\n"
                            "sodium = \"*\"\n"
                            "tweaks = { path = \"mods/tweaks.jar\" }\n";
  expected["lumvex.lock"] = lockHeader + localPackage + LockPackageText(kSodium, files, true) +
                            LockPackageText(kFabricAPI, files, false) +
                            LockPackageText(kIris, files, true, {&kFabricAPI});
  EXPECT_EQ(Snapshot(dir.Path()), expected);

  // A local entry leaves both files; the jar stays.
  const auto local = runner.Run({"remove", "tweaks", "--yes"}, "");
  // The plan is empty but is still shown and confirmed, because the entries in lumvex.toml and the
  // lock change. The jar stays in the expected snapshot, as nothing erases it there.
  EXPECT_EQ(local.out, "Keeping " + runner.Shown("mods/tweaks.jar") +
                           ": lumvex does not delete local files.\n"
                           "Packages (0)\n"
                           "Total download size: 0.00 MiB\n"
                           "Proceed? [Y/n] y\n");
  ExpectSuccess(local);
  expected["lumvex.toml"] = kManifest + "\n[dependencies]\niris = \"*\"\nsodium = \"*\"\n";
  expected["lumvex.lock"] = "version = 1\n" + LockPackageText(kSodium, files, true) +
                            LockPackageText(kFabricAPI, files, false) +
                            LockPackageText(kIris, files, true, {&kFabricAPI});
  EXPECT_EQ(Snapshot(dir.Path()), expected);
}

// Edits lumvex.toml by hand and lets sync bring the files and the lock in line. Unlike update,
// sync does not look for newer versions of what is already locked.
void SyncAfterHandEdit(CommandRunner& runner) {
  ProjectDir dir;
  auto files = AddCatalogue(runner.Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD, kIris});
  WriteFile("lumvex.toml", kManifest);
  ExpectSuccess(runner.Run({"add", "sodium", "skyhud", "--yes"}, ""));
  const auto matches = runner.Run({"sync", "--check"}, "");
  EXPECT_EQ(matches.out, "lumvex.lock matches lumvex.toml.\n");
  ExpectSuccess(matches);

  // Sky HUD has a newer version by now: sync keeps the locked one.
  ReleaseNewer(runner.Modrinth(), kSkyHUDNext, files);
  // Drops Sodium and adds Iris in one edit, so that a single sync has both to remove and to
  // install.
  WriteFile("lumvex.toml", kManifest + "\n[dependencies]\niris = \"*\"\nskyhud = \"*\"\n");
  const auto edited = Snapshot(dir.Path());
  // With --check sync just reports: exit code 1 for a difference, 0 for a match, and no file
  // changed.
  const auto check = runner.Run({"sync", "--check"}, "");
  EXPECT_EQ(check.out, "lumvex.lock does not match lumvex.toml (run lumvex sync).\n");
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_EQ(Snapshot(dir.Path()), edited);

  const std::string plan =
      "Packages (1)\n"
      "  Iris Shaders     1.8.0     0.39 MiB  download\n"
      "Removes (1)\n"
      "  Sodium     0.6.0     " +
      runner.Shown("mods/sodium-0.6.0.jar") +
      "\n"
      "Total download size: 0.39 MiB\n" +
      kProceed;
  const auto declined = runner.Run({"sync"}, "n\n");
  EXPECT_EQ(declined.out, plan + "Canceled by user\n");
  ExpectSuccess(declined);
  EXPECT_EQ(Snapshot(dir.Path()), edited);
  const auto dryRun = runner.Run({"sync", "--dry-run"}, "");
  // The plan ends with the prompt. A dry run asks nothing, so the prompt's length is cut from the
  // end before the closing line is added.
  EXPECT_EQ(dryRun.out, plan.substr(0, plan.size() - kProceed.size()) + "Dry run: nothing was changed.\n");
  EXPECT_EQ(Snapshot(dir.Path()), edited);

  const auto sync = runner.Run({"sync", "--yes"}, "");
  EXPECT_EQ(StableProgress(sync.out), plan.substr(0, plan.size() - kProceed.size()) + "Proceed? [Y/n] y\n" +
                                          ProgressLine(FileName(kIris), "0.39"));
  ExpectSuccess(sync);
  auto expected = edited;
  expected.erase(jar(kSodium));
  expected[jar(kIris)] = FileBytes(kIris);
  // Sky HUD stays at 2.3.0 and with it Cloth Config API, though 2.4.0 is out and would need
  // owo-lib. Fabric API is now needed by both Sky HUD and Iris and is still no direct entry.
  expected["lumvex.lock"] = "version = 1\n" + LockPackageText(kClothConfigLatest, files, false) +
                            LockPackageText(kFabricAPI, files, false) +
                            LockPackageText(kSkyHUD, files, true, {&kClothConfigLatest, &kFabricAPI}) +
                            LockPackageText(kIris, files, true, {&kFabricAPI});
  EXPECT_EQ(Snapshot(dir.Path()), expected);

  EXPECT_EQ(runner.Run({"sync", "--check"}, "").exitCode, 0);
  const auto again = runner.Run({"sync"}, "");
  EXPECT_EQ(again.out, "The files and lumvex.lock match lumvex.toml; nothing to sync.\n");
  ExpectSuccess(again);
}

// First a conflict that an older version solves, then two requests that cannot be met. Those must
// explain themselves, end with 2 and leave the project as it was.
void ConflictsSolvedOrExplained(CommandRunner& runner) {
  ProjectDir dir;
  auto files = AddCatalogue(runner.Modrinth(), {kBetaLibraryNext, kBetaLibrary, kAlphaMod, kSigmaAddon, kHostMod,
                                                kRivalMod, kSodium, kOddAddon});
  WriteFile("lumvex.toml", kManifest);
  ExpectSuccess(runner.Run({"add", "alpha-mod", "--yes"}, ""));
  EXPECT_EQ(ListTree(dir.Path() / "mods"), (std::vector<std::string>{FileName(kAlphaMod), FileName(kBetaLibraryNext)}));

  // Beta Library 0.99.0 serves both: no update, a move down it needs.
  WriteFile("lumvex.toml", ReadFile("lumvex.toml") + "sigma-addon = \"*\"\n");
  // The new entry was written by hand and not synced, so the update installs it as well. Alpha Mod
  // keeps its version and is not in the plan.
  const auto update = runner.Run({"update", "--yes"}, "");
  // The total is rounded from the sum of bytes and not added up from the rows: 196608 + 153600 =
  // 350208 bytes are 0.33 MiB, while the rows show 0.19 and 0.15.
  EXPECT_EQ(StableProgress(update.out),
            "Packages (2)\n"
            "  Beta Library     0.99.0     0.19 MiB  download\n"
            "  Sigma Addon      2.0.0      0.15 MiB  download\n"
            "Downgrades (1)\n"
            "  Beta Library     0.100.1     -> 0.99.0\n"
            "Total download size: 0.33 MiB\n"
            "Proceed? [Y/n] y\n" +
                ProgressLine(FileName(kBetaLibrary), "0.19") + ProgressLine(FileName(kSigmaAddon), "0.15"));
  ExpectSuccess(update);
  EXPECT_EQ(ListTree(dir.Path() / "mods"),
            (std::vector<std::string>{FileName(kAlphaMod), FileName(kBetaLibrary), FileName(kSigmaAddon)}));

  const auto before = Snapshot(dir.Path());
  const auto rivals = runner.Run({"add", "host-mod", "rival-mod", "--yes"}, "");
  // The reasons are built up step by step, each resting on the one before, and are printed ahead
  // of the error line on the same stream.
  EXPECT_EQ(rivals.out,
            "Because Host Mod 1.0.0 is incompatible with Rival Mod, Rival Mod 1.0.0 cannot be installed.\n"
            "And because the command adds rival-mod and no other version of Rival Mod supports Minecraft 1.21.1 on "
            "fabric, Host Mod 1.0.0 cannot be installed.\n"
            "And because no other version of Host Mod supports Minecraft 1.21.1 on fabric, host-mod cannot be "
            "installed. Remove host-mod or rival-mod.\n"
            "Unexpected error: no choice of versions satisfies every requirement\n");
  EXPECT_EQ(rivals.exitCode, 2);
  EXPECT_EQ(Snapshot(dir.Path()), before);

  // A dependency pinned to a version of another project is named by title
  // and number.
  const auto foreignPin = runner.Run({"add", "odd-addon", "--yes"}, "");
  EXPECT_EQ(foreignPin.out,
            "Unexpected error: resolve dependency of \"Odd Addon\": version 1.0.0 does not belong to project "
            "\"Rival Mod\"\n");
  EXPECT_EQ(foreignPin.exitCode, 2);
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

// Follows which version types may be chosen, by the channel in lumvex.toml, by --channel for one
// run and by the channel of a single entry.
void ChannelsKeepPacksStable(CommandRunner& runner) {
  ProjectDir dir;
  auto files = AddCatalogue(runner.Modrinth(), {kChanMod, kGamma});
  releaseBeta(runner.Modrinth(), kChanModBeta, files);
  releaseBeta(runner.Modrinth(), kGammaBeta, files);
  runner.Modrinth().AddProject(kBetaOnly.project);
  releaseBeta(runner.Modrinth(), kBetaOnly, files);
  WriteFile("lumvex.toml", kManifest + "channel = 'release'\n");

  ExpectSuccess(runner.Run({"add", "chan-mod", "--yes"}, ""));
  EXPECT_EQ(ListTree(dir.Path() / "mods"), (std::vector<std::string>{FileName(kChanMod)}));
  // The channel is a preference here and not a bar: with no release to be had the beta is taken,
  // and a line before the plan says so.
  const auto fallback = runner.Run({"add", "beta-only", "--yes"}, "");
  // Unlike the plans of update, this one also lists a package that stays, marked reuse. It adds
  // nothing to the total: 0.05 MiB is Beta Only alone, without the 0.10 of Chan Mod.
  EXPECT_EQ(StableProgress(fallback.out),
            "Beta Only has no release for Minecraft 1.21.1 on fabric; taking 2.0.0-beta.1, a beta.\n"
            "Packages (2)\n"
            "  Beta Only     2.0.0-beta.1     0.05 MiB  download\n"
            "  Chan Mod      1.0.0            0.10 MiB  reuse\n"
            "Total download size: 0.05 MiB\n"
            "Proceed? [Y/n] y\n" +
                ProgressLine(FileName(kBetaOnly), "0.05"));
  ExpectSuccess(fallback);

  // Without the channel an update still moves no release to a beta.
  const std::string channelLine = "channel = 'release'\n";
  std::string manifest = ReadFile("lumvex.toml");
  manifest.erase(manifest.find(channelLine), channelLine.size());
  WriteFile("lumvex.toml", manifest);
  const auto update = runner.Run({"update", "--yes"}, "");
  // Chan Mod 1.1.0-beta.1 is newer and no channel forbids it any more, but the installed version
  // is a release, so it stays.
  EXPECT_EQ(update.out, "Everything is up to date; nothing to update.\n");
  ExpectSuccess(update);
  EXPECT_EQ(ListTree(dir.Path() / "mods"), (std::vector<std::string>{FileName(kBetaOnly), FileName(kChanMod)}));

  // --channel holds for one update, and lumvex.toml stays as it is.
  const std::string beforeBeta = ReadFile("lumvex.toml");
  ExpectSuccess(runner.Run({"update", "chan-mod", "--channel", "beta", "--yes"}, ""));
  EXPECT_EQ(ListTree(dir.Path() / "mods"), (std::vector<std::string>{FileName(kBetaOnly), FileName(kChanModBeta)}));
  EXPECT_EQ(ReadFile("lumvex.toml"), beforeBeta);

  // add --channel keeps the channel in the new entry.
  ExpectSuccess(runner.Run({"add", "gamma", "--channel", "beta", "--yes"}, ""));
  EXPECT_EQ(ListTree(dir.Path() / "mods"),
            (std::vector<std::string>{FileName(kBetaOnly), FileName(kChanModBeta), FileName(kGammaBeta)}));
  // A channel needs the table form of an entry, while a mod added without one gets a plain "*".
  // Comparing with the earlier text shows that the other lines were left alone.
  EXPECT_EQ(ReadFile("lumvex.toml"), beforeBeta + "gamma = { version = \"*\", channel = \"beta\" }\n");
  EXPECT_EQ(runner.Run({"add", "gamma", "--channel", "nightly"}, "").exitCode, 2);
}

}  // namespace lumvex::testing
