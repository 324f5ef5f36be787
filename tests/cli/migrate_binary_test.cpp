// lumvex migrate through the built binary: a project installed by add on
// Minecraft 1.21.1 moved to 1.21.4, checked first, refused while a project
// has no version there, moved with what it cannot take left out, and left
// as it was by a failed download.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "cli_fixture.h"
#include "support/binary_runner.h"

namespace lumvex::testing {
namespace {

namespace fs = std::filesystem;

// The text ends inside an open [dependencies] table, so a test adds entries by appending lines.
// Its comment and single quotes are there to be lost: a manifest written anew instead of edited in
// place would no longer compare equal. Tests swap a value by finding its first occurrence, so
// "1.21.1", "fabric" and "0.16.9" must not turn up earlier in the text.
constexpr std::string_view kManifestHead =
    "version = 1\n\n[project]\n# the pack we play on Fridays\nname = 'Friday'\nminecraft = '1.21.1'\n"
    "platform = 'fabric'\nplatform_version = '0.16.9'\nside = 'client'\n\n[dependencies]\n";

// Every file of a directory tree with its bytes.
std::map<std::string, std::string> treeOf(const fs::path& dir) {
  std::map<std::string, std::string> tree;
  for (const std::string& name : ListTree(dir)) {
    // Whatever is not a regular file is left out, so two trees that differ only in empty
    // directories compare equal.
    if (fs::is_regular_file(dir / name)) tree[name] = ReadFile(dir / name);
  }
  return tree;
}

// Alpha Mod requires Beta Library; Gamma Tweaks requires Gamma Core, which
// nothing else needs. On 1.21.4, Alpha Mod also requires Carpet Lib; Gamma
// Tweaks has no version there.
class MigrateBinary : public ::testing::Test {
 protected:
  // Runs before each test, as every test gets its own fixture. Only 1.21.1 versions exist at this
  // point. A may name B before B is published, because publish passes a requirement on as a bare
  // project id.
  MigrateBinary() {
    publish("A", "alpha", "Alpha Mod", "A1", "1.0.0", "1.21.1", {"B"});
    publish("B", "beta", "Beta Library", "B1", "0.1.0", "1.21.1");
    publish("G", "gamma", "Gamma Tweaks", "G1", "1.0.0", "1.21.1", {"GC"});
    publish("GC", "gamma-core", "Gamma Core", "GC1", "1.0.0", "1.21.1");
  }

  // Adds one version with one file to the fake service, and the project itself on the first call
  // for an id. A title given on a later call for the same id has no effect. The file's bytes are
  // the version ID and " bytes", so a test can tell from an installed jar which version it came
  // from.
  void publish(const std::string& id, const std::string& slug, const std::string& title, const std::string& versionID,
               const std::string& number, const std::string& game, const std::vector<std::string>& needs = {},
               const std::string& loader = "fabric") {
    // The project is added once, however many versions follow. A project added straight through
    // modrinth_ is not in known_, so its later versions must go in the same way and not through
    // publish.
    if (!known_.contains(id)) {
      modrinth_.AddProject({.id = id, .slug = slug, .title = title});
      known_[id] = slug;
    }
    std::vector<FakeDependency> dependencies;
    // "B@B3": project B at version B3.
    for (const std::string& required : needs) {
      // "B@B3" has its '@' at 1: project "B", version "B3". For "B" find gives npos, so substr(0,
      // npos) is the whole text and the version ID stays empty, which leaves the version open.
      const std::size_t at = required.find('@');
      dependencies.push_back(
          {.versionId = at == std::string::npos ? "" : required.substr(at + 1), .projectId = required.substr(0, at)});
    }
    // Files of both game versions may share a name: the digest tells them apart.
    const FakeFile file = modrinth_.AddFile(game + "/" + slug + "-" + number + ".jar", versionID + " bytes");
    // Two names for one file: it is served below a folder per game version, such as
    // /files/1.21.4/beta-0.2.0.jar, while the version lists it as beta-0.2.0.jar, the name it gets
    // in mods. A test that makes a download fail has to override the first.
    FakeFile named = file;
    named.filename = slug + "-" + number + ".jar";
    // The date depends on the game version alone: a version for anything but 1.21.1 is the later
    // one. Two versions for 1.21.4, such as B3 and B4, share a date, so it cannot tell which of
    // them is newer.
    modrinth_.ReleaseVersion(id, {.id = versionID,
                                  .versionNumber = number,
                                  .gameVersions = {game},
                                  .loaders = {loader},
                                  .environment = "client_and_server",
                                  .files = {named},
                                  .dependencies = dependencies,
                                  .datePublished = game == "1.21.1" ? "2024-09-01T00:00:00Z" : "2025-01-01T00:00:00Z"});
  }

  // The 1.21.4 versions of the projects that have one.
  void publishTarget() {
    // Gamma Tweaks is left out on purpose and Gamma Core is not: where a report drops Gamma Core,
    // the reason is that nothing needs it, not that it lacks a version for 1.21.4.
    publish("C", "carpet", "Carpet Lib", "C4", "2.0.0", "1.21.4");
    publish("B", "beta", "Beta Library", "B4", "0.2.0", "1.21.4");
    publish("A", "alpha", "Alpha Mod", "A4", "1.1.0", "1.21.4", {"B", "C"});
    publish("GC", "gamma-core", "Gamma Core", "GC4", "1.0.0", "1.21.4");
  }

  // A project with these entries, installed by add.
  void install(const std::string& entries, const std::vector<std::string>& slugs) {
    // The entries go in before add runs, so a pin such as alpha = "1.0.0" is already there when
    // add is called for alpha. With no entries, add writes its own "*" entry for each slug.
    // ASSERT_EQ returns without a value, so this helper has to stay void.
    WriteFile(path("lumvex.toml"), std::string(kManifestHead) + entries);
    std::vector<std::string> args = {"add"};
    args.insert(args.end(), slugs.begin(), slugs.end());
    args.push_back("--yes");
    const ProcessResult added = run(args);
    ASSERT_EQ(added.exitCode, 0) << added.out << added.err;
    // Forgets what add asked for, so that a test that lists the requests sees only those of the
    // commands it runs itself.
    modrinth_.ClearRequests();
  }

  // No input is handed to the binary, so a run that is meant to change something passes --yes.
  ProcessResult run(const std::vector<std::string>& args) { return RunLumvex(args, dir_.Path()); }
  fs::path path(const std::string& relative) const { return dir_.Path() / relative; }

  TempDir dir_;
  // The binary looks for the service on this port, so the fake has to listen there before the
  // first run.
  FakeModrinth modrinth_{kBuildApiPort};
  // The project ids publish has already added, with their slugs.
  std::map<std::string, std::string> known_;
};

// Only alpha is asked for, and Beta Library comes with it as its requirement. On 1.21.4, A4 also
// needs Carpet Lib, so the two locked packages become three: two updates and one that is new.
TEST_F(MigrateBinary, EverythingCompatibleMovesInOneSwitch) {
  install("", {"alpha"});
  publishTarget();

  const ProcessResult check = run({"migrate", "1.21.4", "--check"});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(check.out,
            "Moving to Minecraft 1.21.4 on fabric\n"
            "  Ready     Alpha Mod        1.0.0 -> 1.1.0\n"
            "  Ready     Beta Library     0.1.0 -> 0.2.0\n"
            "  Ready     Carpet Lib       new -> 2.0.0\n"
            "Everything can move to Minecraft 1.21.4: 3 ready, 0 blocked, 0 dropped.\n");
  // The tag list and one bulk check; the new library's project and versions.
  std::vector<std::string> asked;
  for (const RecordedRequest& request : modrinth_.Requests()) asked.push_back(request.method + " " + request.path);
  // ElementsAre fixes the order and the count, so a separate look-up of Alpha Mod or Beta Library,
  // which the bulk check already covers, would fail here.
  EXPECT_THAT(asked, ::testing::ElementsAre("GET /v2/tag/game_version", "POST /v2/version_files/update",
                                            "GET /v2/project/C", "GET /v2/project/C/version"));

  const ProcessResult moved = run({"migrate", "1.21.4", "--yes"});
  ASSERT_EQ(moved.exitCode, 0) << moved.out << moved.err;
  // The list must match exactly: a 1.0.0 jar left beside its successor fails the test as surely as
  // a missing new one.
  EXPECT_THAT(ListTree(path("mods")), ::testing::ElementsAre("alpha-1.1.0.jar", "beta-0.2.0.jar", "carpet-2.0.0.jar"));
  EXPECT_EQ(ReadFile(path("mods/alpha-1.1.0.jar")), "A4 bytes");
  // Edited in place: the comment stays, the entry add wrote too.
  std::string manifest(kManifestHead);
  // The expected manifest is built from the original text with one value swapped, so a lost
  // comment or changed quoting shows up as a difference.
  manifest.replace(manifest.find("1.21.1"), 6, "1.21.4");
  EXPECT_EQ(ReadFile(path("lumvex.toml")), manifest + "alpha = \"*\"\n");
  const std::string lock = ReadFile(path("lumvex.lock"));
  for (const char* version : {"version_id = 'A4'", "version_id = 'B4'", "version_id = 'C4'"}) {
    EXPECT_THAT(lock, ::testing::HasSubstr(version));
  }
  // The lock must have given up the old version, not gained the new one beside it.
  EXPECT_THAT(lock, ::testing::Not(::testing::HasSubstr("'A1'")));

  const ProcessResult doctor = run({"doctor"});
  EXPECT_EQ(doctor.exitCode, 0) << doctor.out;
  EXPECT_EQ(doctor.out, "Healthy: 3 packages checked.\n");
  // With manifest and lock both on the target, a second run ends before it plans anything.
  const ProcessResult again = run({"migrate", "1.21.4", "--yes"});
  EXPECT_EQ(again.out, "lumvex.toml and lumvex.lock are on Minecraft 1.21.4; nothing to migrate.\n");
}

// minecraft changed by hand: doctor names the versions that are not for it
// and migrate as the way on.
TEST_F(MigrateBinary, DoctorFindsLockedVersionsForAnotherMinecraftVersion) {
  // Only the manifest is moved to 1.21.4, while the lock still holds A1 and B1, both for 1.21.1:
  // hence 2 versions and exit code 1.
  install("", {"alpha"});
  publishTarget();
  std::string manifest = ReadFile(path("lumvex.toml"));
  manifest.replace(manifest.find("1.21.1"), 6, "1.21.4");
  WriteFile(path("lumvex.toml"), manifest);

  const ProcessResult doctor = run({"doctor"});
  EXPECT_EQ(doctor.exitCode, 1);
  EXPECT_EQ(doctor.out,
            "not-for-project: lumvex.lock holds 2 versions not for Minecraft 1.21.4 on fabric, which lumvex.toml "
            "names: Alpha Mod 1.0.0, Beta Library 0.1.0 (run lumvex migrate 1.21.4)\n"
            "1 problem found; 2 packages checked.\n");
  // The manifest already names the target, yet this is no "nothing to migrate": that answer needs
  // the lock to be there as well.
  const ProcessResult moved = run({"migrate", "1.21.4", "--yes"});
  ASSERT_EQ(moved.exitCode, 0) << moved.out << moved.err;
  EXPECT_EQ(run({"doctor"}).out, "Healthy: 3 packages checked.\n");
}

// Without an answer for the versions the files are checked all the same.
TEST_F(MigrateBinary, DoctorWithoutAnAnswerForTheVersionsNotesIt) {
  // The failed look-up counts as a note, not as a problem, so doctor still exits with 0 and still
  // reports its 2 packages as checked.
  install("", {"alpha"});
  modrinth_.Override("/v2/versions", 500, "");
  const ProcessResult doctor = run({"doctor"});
  EXPECT_EQ(doctor.exitCode, 0);
  EXPECT_EQ(doctor.out,
            "not-checked: the locked versions were not checked against lumvex.toml's Minecraft version: modrinth API "
            "returned 500 Internal Server Error\n"
            "Healthy: 2 packages checked, 1 note.\n");
}

// One blocked entry holds back the whole move, including the three projects that are ready.
TEST_F(MigrateBinary, ABlockerRefusesAndChangesNothing) {
  install("", {"alpha", "gamma"});
  publishTarget();
  const auto before = treeOf(dir_.Path());

  // The check and the refused move must print the same report. A column is as wide as its longest
  // cell plus five spaces: "Dropped" has 7 letters, so "Ready" is padded to 12, where a report
  // with nothing but "Ready" pads it to 10. A longer title or state in the fixture shifts the
  // expected text.
  const std::string report =
      "Moving to Minecraft 1.21.4 on fabric\n"
      "  Ready       Alpha Mod        1.0.0 -> 1.1.0\n"
      "  Ready       Beta Library     0.1.0 -> 0.2.0\n"
      "  Ready       Carpet Lib       new -> 2.0.0\n"
      "  Dropped     Gamma Core       1.0.0              nothing needs it any more\n"
      "  Blocked     Gamma Tweaks     1.0.0              no version for Minecraft 1.21.4 on fabric\n"
      "3 ready, 1 blocked, 1 dropped: lumvex migrate 1.21.4 --drop-missing removes gamma and what only it needed.\n";
  const ProcessResult check = run({"migrate", "1.21.4", "--check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_EQ(check.out, report);

  // --yes answers the question, but it does not override a blocker. The exit code is 1, as for the
  // check; 2 is kept for runs that end in an error.
  const ProcessResult refused = run({"migrate", "1.21.4", "--yes"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.out, report + "Nothing was changed.\n");
  EXPECT_EQ(treeOf(dir_.Path()), before);

  const ProcessResult json = run({"migrate", "1.21.4", "--check", "--json"});
  EXPECT_EQ(json.exitCode, 1);
  // The raw strings join into one line without breaks. The comma at the end shows that more
  // projects follow the first.
  EXPECT_THAT(json.out, ::testing::StartsWith(
                            R"({"from":"1.21.1","minecraft":"1.21.4","minecraft_type":"release","platform":"fabric",)"
                            R"("ready":3,"blocked":1,"dropped":1,"blocked_entries":["gamma"],"explanation":[],)"
                            R"("projects":[{"state":"ready","name":"Alpha Mod","project_id":"A","entry":"alpha",)"
                            R"("pinned":false,"version_id":"A1","version":"1.0.0","new_version_id":"A4",)"
                            R"("new_version":"1.1.0","new_version_type":"release","reason":null},)"));
  // A blocked project keeps its installed version, has null for all three new_version fields and
  // carries a reason. A ready one is the reverse: the fields are filled and the reason is null.
  EXPECT_THAT(json.out, ::testing::HasSubstr(R"({"state":"blocked","name":"Gamma Tweaks","project_id":"G",)"
                                             R"("entry":"gamma","pinned":false,"version_id":"G1","version":"1.0.0",)"
                                             R"("new_version_id":null,"new_version":null,"new_version_type":null,)"
                                             R"("reason":"no version for Minecraft 1.21.4 on fabric"})"));
}

// The flag turns the refusal of the blocker test into a move: gamma leaves the manifest, and Gamma
// Core goes with it because only Gamma Tweaks needed it. The dry run comes first, so the same plan
// is shown to change nothing before it is carried out.
TEST_F(MigrateBinary, DropMissingRemovesTheBlockedEntryAndItsOrphan) {
  install("", {"alpha", "gamma"});
  publishTarget();
  const auto before = treeOf(dir_.Path());
  const ProcessResult dryRun = run({"migrate", "1.21.4", "--drop-missing", "--dry-run"});
  EXPECT_EQ(dryRun.exitCode, 0);
  EXPECT_THAT(dryRun.out, ::testing::EndsWith("Dry run: nothing was changed.\n"));
  EXPECT_EQ(treeOf(dir_.Path()), before);

  const ProcessResult moved = run({"migrate", "1.21.4", "--drop-missing", "--yes"});
  ASSERT_EQ(moved.exitCode, 0) << moved.out << moved.err;
  EXPECT_THAT(moved.out,
              ::testing::StartsWith("Dropping gamma from lumvex.toml: no version for Minecraft 1.21.4 on fabric.\n"));
  EXPECT_THAT(moved.out, ::testing::HasSubstr("Removes (2)\n"
                                              "  Gamma Tweaks     1.0.0     mods/gamma-1.0.0.jar\n"
                                              "  Gamma Core       1.0.0     mods/gamma-core-1.0.0.jar\n"));
  EXPECT_THAT(ListTree(path("mods")), ::testing::ElementsAre("alpha-1.1.0.jar", "beta-0.2.0.jar", "carpet-2.0.0.jar"));
  const std::string manifest = ReadFile(path("lumvex.toml"));
  EXPECT_THAT(manifest, ::testing::HasSubstr("alpha = \"*\"\n"));
  // HasSubstr minds the case: the manifest names projects by slug, so "gamma" covers both there,
  // while the lock is searched for the capital G of the titles.
  EXPECT_THAT(manifest, ::testing::Not(::testing::HasSubstr("gamma")));
  EXPECT_THAT(ReadFile(path("lumvex.lock")), ::testing::Not(::testing::HasSubstr("Gamma")));
}

TEST_F(MigrateBinary, APinnedBlockerIsReportedAsPinned) {
  // A4 is published for 1.21.4 and would do, but the pin to 1.0.0 keeps it from being chosen. The
  // report has to name the pin, not claim that there is no version.
  install("alpha = \"1.0.0\"\n", {"alpha"});
  publishTarget();
  const ProcessResult check = run({"migrate", "1.21.4", "--check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_THAT(check.out,
              ::testing::HasSubstr("  Blocked     Alpha Mod        1.0.0     pinned to 1.0.0 in lumvex.toml; "
                                   "version 1.0.0 is not for Minecraft 1.21.4 on fabric\n"));
}

// G1 and G4 are both 1.0.0, as are GC1 and GC4, and the jars keep their names too. A comparison by
// number or by file name would see nothing to do; the bytes and the version IDs in the lock prove
// the switch.
TEST_F(MigrateBinary, TheSameVersionNumberOnBothGameVersionsSwitchesByVersionID) {
  install("", {"gamma"});
  publishTarget();
  publish("G", "gamma", "Gamma Tweaks", "G4", "1.0.0", "1.21.4", {"GC"});

  const ProcessResult moved = run({"migrate", "1.21.4", "--yes"});
  ASSERT_EQ(moved.exitCode, 0) << moved.out << moved.err;
  EXPECT_THAT(moved.out, ::testing::HasSubstr("Updates (2)\n"
                                              "  Gamma Core       1.0.0     -> 1.0.0\n"
                                              "  Gamma Tweaks     1.0.0     -> 1.0.0\n"));
  EXPECT_EQ(ReadFile(path("mods/gamma-1.0.0.jar")), "G4 bytes");
  EXPECT_EQ(ReadFile(path("mods/gamma-core-1.0.0.jar")), "GC4 bytes");
  const std::string lock = ReadFile(path("lumvex.lock"));
  EXPECT_THAT(lock, ::testing::HasSubstr("version_id = 'G4'"));
  EXPECT_THAT(lock, ::testing::HasSubstr("version_id = 'GC4'"));
}

TEST_F(MigrateBinary, AFailedDownloadInTheMiddleRollsEverythingBack) {
  install("", {"alpha"});
  publishTarget();
  const auto before = treeOf(dir_.Path());
  // Beta Library stands between Alpha Mod and Carpet Lib in the plan. The path includes the game
  // version's folder because that is where publish has the file served.
  modrinth_.Override("/files/1.21.4/beta-0.2.0.jar", 500, "");

  // --no-cache makes the run ask the service for the jar, so it meets the 500 whatever the
  // download cache holds.
  const ProcessResult failed = run({"migrate", "1.21.4", "--yes", "--no-cache"});
  EXPECT_EQ(failed.exitCode, 2) << failed.out;
  EXPECT_THAT(failed.out, ::testing::EndsWith("Unexpected error: download failed: 500 Internal Server Error\n"));
  EXPECT_EQ(treeOf(dir_.Path()), before);
}

// NeoForge's loader version goes with the Minecraft version: both are
// written, in place.
TEST_F(MigrateBinary, APlatformVersionIsSavedWithTheMinecraftVersion) {
  // The manifest spells the platform neo_forge, the service's loader is neoforge. install always
  // writes the Fabric manifest, so this test writes its own and runs add itself.
  publish("N", "neo", "Neo Mod", "N1", "1.0.0", "1.21.1", {}, "neoforge");
  std::string manifest(kManifestHead);
  manifest.replace(manifest.find("fabric"), 6, "neo_forge");
  manifest.replace(manifest.find("0.16.9"), 6, "21.1.77");
  WriteFile(path("lumvex.toml"), manifest);
  ASSERT_EQ(run({"add", "neo", "--yes"}).exitCode, 0);
  publish("N", "neo", "Neo Mod", "N4", "1.1.0", "1.21.4", {}, "neoforge");

  const ProcessResult moved = run({"migrate", "1.21.4", "--platform-version", "21.4.10", "--yes"});
  ASSERT_EQ(moved.exitCode, 0) << moved.out << moved.err;
  manifest.replace(manifest.find("1.21.1"), 6, "1.21.4");
  // The new loader version comes from --platform-version; the tool is not expected to work it out
  // from the Minecraft version.
  manifest.replace(manifest.find("21.1.77"), 7, "21.4.10");
  EXPECT_EQ(ReadFile(path("lumvex.toml")), manifest + "neo = \"*\"\n");
  EXPECT_THAT(ListTree(path("mods")), ::testing::ElementsAre("neo-1.1.0.jar"));
}

// On 1.21.4 Carpet Lib needs an older Beta Library than the newest, which
// Alpha Mod, met first, took: the search over every choice settles on it.
TEST_F(MigrateBinary, AConflictOfTheNewVersionsIsSettledByTheSearch) {
  // Carpet Lib must have a 1.21.1 version before install can add it. publishTarget is not used,
  // since its C4 has no requirement: here C4 needs exactly B3, while A4 takes any Beta Library. B4
  // suits only Alpha Mod, B3 suits both, so Beta Library goes from 0.1.0 to 0.1.5 and not to
  // 0.2.0.
  publish("C", "carpet", "Carpet Lib", "C1", "1.0.0", "1.21.1");
  install("", {"alpha", "carpet"});
  publish("B", "beta", "Beta Library", "B3", "0.1.5", "1.21.4");
  publish("B", "beta", "Beta Library", "B4", "0.2.0", "1.21.4");
  publish("A", "alpha", "Alpha Mod", "A4", "1.1.0", "1.21.4", {"B"});
  publish("C", "carpet", "Carpet Lib", "C4", "2.0.0", "1.21.4", {"B@B3"});

  const ProcessResult check = run({"migrate", "1.21.4", "--check"});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(check.out,
            "Moving to Minecraft 1.21.4 on fabric\n"
            "  Ready     Alpha Mod        1.0.0 -> 1.1.0\n"
            "  Ready     Beta Library     0.1.0 -> 0.1.5\n"
            "  Ready     Carpet Lib       1.0.0 -> 2.0.0\n"
            "Everything can move to Minecraft 1.21.4: 3 ready, 0 blocked, 0 dropped.\n");
  const ProcessResult moved = run({"migrate", "1.21.4", "--yes"});
  ASSERT_EQ(moved.exitCode, 0) << moved.out << moved.err;
  EXPECT_THAT(ListTree(path("mods")), ::testing::ElementsAre("alpha-1.1.0.jar", "beta-0.1.5.jar", "carpet-2.0.0.jar"));
}

// Without a channel a release installed stays a release, as update keeps
// it: the newer beta for 1.21.4 is not taken, in the report or the move.
TEST_F(MigrateBinary, AReleaseForBothVersionsIsNotMovedToABeta) {
  // Added without publish, which gives a version a single game version: S1 has to be for both.
  modrinth_.AddProject({.id = "S", .slug = "stable", .title = "Stable Mod"});
  modrinth_.AddVersion("S", {.id = "S1",
                             .versionNumber = "1.0.0",
                             .gameVersions = {"1.21.1", "1.21.4"},
                             .loaders = {"fabric"},
                             .environment = "client_and_server",
                             .files = {modrinth_.AddFile("stable-1.0.0.jar", "S1 bytes")}});
  install("", {"stable"});
  modrinth_.ReleaseVersion("S", {.id = "S2",
                                 .versionNumber = "1.1.0-beta.1",
                                 .gameVersions = {"1.21.4"},
                                 .loaders = {"fabric"},
                                 .environment = "client_and_server",
                                 .files = {modrinth_.AddFile("stable-1.1.0-beta.1.jar", "S2 bytes")},
                                 .versionType = "beta",
                                 .datePublished = "2025-01-01T00:00:00Z"});

  // Staying on the same version counts as ready, shown as 1.0.0 -> 1.0.0, and not as blocked or as
  // nothing to do.
  EXPECT_EQ(run({"migrate", "1.21.4", "--check"}).out,
            "Moving to Minecraft 1.21.4 on fabric\n"
            "  Ready     Stable Mod     1.0.0 -> 1.0.0\n"
            "Everything can move to Minecraft 1.21.4: 1 ready, 0 blocked, 0 dropped.\n");
  const ProcessResult moved = run({"migrate", "1.21.4", "--yes"});
  ASSERT_EQ(moved.exitCode, 0) << moved.out << moved.err;
  // The jar stays as it is; what the move changes is the Minecraft version in the manifest.
  EXPECT_THAT(ListTree(path("mods")), ::testing::ElementsAre("stable-1.0.0.jar"));
  EXPECT_THAT(ReadFile(path("lumvex.toml")), ::testing::HasSubstr("minecraft = '1.21.4'\n"));
}

TEST_F(MigrateBinary, ASnapshotOrPreReleaseIsNamedAsSuch) {
  install("", {"alpha"});
  // Nothing is published for these targets, so alpha is blocked and the exit code is 1. Both must
  // be in the fake's list of game versions: an unknown one ends with 2 and without this header.
  for (const auto& [target, header] : std::vector<std::pair<std::string, std::string>>{
           {"25w45a", "Moving to Minecraft 25w45a (a snapshot) on fabric\n"},
           {"1.21.11-pre1", "Moving to Minecraft 1.21.11-pre1 (a pre-release) on fabric\n"}}) {
    const ProcessResult check = run({"migrate", target, "--check"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_THAT(check.out, ::testing::StartsWith(header));
  }
}

// One refused command: the platform as the manifest spells it, the exact output, and the requests
// expected as "METHOD path". An empty list means that nothing may be sent at all.
struct RefusalCase {
  std::string name;
  std::string platform;
  std::vector<std::string> args;
  std::string error;
  std::vector<std::string> requests;
};

// Refused before anything is planned: the target checked against the
// service's list, asked once and before anything else, and the loader
// version Forge and NeoForge need.
TEST_F(MigrateBinary, RefusedBeforeAnyOtherRequest) {
  // A missing loader version is found without asking the service, so those two cases expect no
  // request. --drop-missing in the last one shows that the flag does not lift this refusal.
  const std::vector<RefusalCase> cases = {
      {"unknown version",
       "fabric",
       {"migrate", "1.21.44"},
       "Unexpected error: Minecraft version \"1.21.44\" is not one Modrinth knows; did you mean 1.21.4, 1.21.11 or "
       "1.21.10?\n",
       {"GET /v2/tag/game_version"}},
      {"forge without its version",
       "forge",
       {"migrate", "1.21.4"},
       "Unexpected error: every forge version is made for one Minecraft version: name the forge version for Minecraft "
       "\"1.21.4\" with --platform-version\n",
       {}},
      {"neoforge without its version",
       "neo_forge",
       {"migrate", "1.21.4", "--drop-missing"},
       "Unexpected error: every neoforge version is made for one Minecraft version: name the neoforge version for "
       "Minecraft \"1.21.4\" with --platform-version\n",
       {}},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string manifest(kManifestHead);
    // The cases share one directory and one fake, so each writes its manifest anew and clears the
    // requests. Nothing is installed: the refusal has to come from the manifest and the arguments
    // alone, without a lock.
    manifest.replace(manifest.find("fabric"), 6, c.platform);
    WriteFile(path("lumvex.toml"), manifest + "alpha = \"*\"\n");
    // Taken after the manifest is written, so the comparison at the end covers only what the
    // refused run did.
    const auto before = treeOf(dir_.Path());
    modrinth_.ClearRequests();
    const ProcessResult refused = run(c.args);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, c.error);
    std::vector<std::string> asked;
    for (const RecordedRequest& request : modrinth_.Requests()) asked.push_back(request.method + " " + request.path);
    EXPECT_EQ(asked, c.requests);
    EXPECT_EQ(treeOf(dir_.Path()), before);
  }
}

}  // namespace
}  // namespace lumvex::testing
