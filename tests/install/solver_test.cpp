/*
 * Runs the solver against a fake Modrinth service and checks the version picked for each project,
 * the explanation given when no set works, the requests sent and the treatment of a kept version.
 * The table of cases drives one parameterised test: the fixture loads a case's mods into the fake,
 * then the body solves for the wanted projects and compares the whole result. Two separate tests
 * repeat that setup by hand, one to read the request log and one to pass kept versions. Mods list
 * their versions newest first, and the expected choices rest on that order.
 */
#include "install/solver.h"

#include <gtest/gtest.h>

#include "support/fake_modrinth.h"
#include "support/install_fixture.h"

namespace lumvex::install {
namespace {

using testing::FakeDependency;
using testing::FakeModrinth;
using testing::FakeVersion;

// An empty versionId accepts whichever version of the project fits, while a filled one pins it:
// needs("beta") is content with B099 or B100, needs("beta", "B099") only with the former. The
// initialisers follow the member order of FakeDependency, as C++ demands, not the parameter order.
FakeDependency needs(const std::string& projectId, const std::string& versionId = "") {
  return {.versionId = versionId, .projectId = projectId};
}
// With no versionId the whole project is ruled out, so a host excluding "rival" cannot sit beside
// R1 or R2. With "R2" given, R1 remains allowed.
FakeDependency excludes(const std::string& projectId, const std::string& versionId = "") {
  return {.versionId = versionId, .projectId = projectId, .dependencyType = "incompatible"};
}

// The id doubles as the slug when a test registers the mod, so a name such as "sigma-addon" in an
// explanation can only come from the wanted project, not from here.
struct fakeMod {
  std::string id;
  std::string title;
  std::vector<FakeVersion> versions;
};

// Each case fills either chosen or explanation and leaves the other empty. The test relies on
// this, since it derives the expected found flag from whether chosen is empty.
struct solverCase {
  std::string name;
  std::vector<fakeMod> mods;
  std::vector<wantedProject> wanted;
  // Version ID chosen by project ID; empty when no choice exists.
  std::map<std::string, std::string> chosen;
  // One element per step of the reasoning, compared word for word. Neighbouring literals without a
  // comma between them join into one element, so a comma added or lost in the table changes the
  // number of steps.
  std::vector<std::string> explanation;
};

// The entry is the name the explanations use for the project, as in "remove sigma-addon". The
// constraint may be "*", a version number or a version ID: "1.0" leads to P1 and "Q1" to Q1 in the
// pin case.
wantedProject inManifest(const std::string& id, const std::string& entry, const std::string& constraint = "*") {
  return {id, constraint, entry, true};
}
// The false flag sets this apart from a manifest entry, and the explanation then says "the command
// adds rival-mod" instead of speaking of a pin in lumvex.toml.
wantedProject added(const std::string& id, const std::string& slug) { return {id, "", slug, false}; }

// A mod for fabric on Minecraft 1.21.1, on both sides.
FakeVersion release(const std::string& id, const std::string& number, std::vector<FakeDependency> deps = {}) {
  // Game version and loader must match the manifest the tests build, or the solver would see no
  // usable version at all.
  return {.id = id,
          .versionNumber = number,
          .gameVersions = {"1.21.1"},
          .loaders = {"fabric"},
          .environment = "client_and_server",
          .dependencies = std::move(deps)};
}

// Has to stay above kCases, which copies it while globals are initialised in the order they are
// defined. The numbers also tell numeric from text order: 0.100.1 is newer than 0.99.0 but sorts
// before it as text.
const fakeMod kBetaLibrary{
    "beta", "Beta Library", {release("B100", "0.100.1"), release("B099", "0.99.0"), release("B001", "0.1.0")}};
// Takes a copy and moves it off 1.21.1, so the project exists in the fake but offers the solver
// nothing. Z with only such a version yields "no version of Z supports Minecraft 1.21.1 on
// fabric".
FakeVersion forOlderMinecraft(FakeVersion version) {
  version.gameVersions = {"1.20.1"};
  return version;
}

// Solvable cases come first, then those that must explain themselves. In the diamond, T2 needs x
// and y, which pin lib to L1 and L2; one project can have only one version, so the search falls
// back to T1, which needs x alone and settles on L1.
const std::vector<solverCase> kCases{
    {"APinOfADependencyTakesBackTheNewestLibrary",
     {{"alpha", "Alpha Mod", {release("A1", "0.6.0", {needs("beta")})}},
      {"sigma", "Sigma Addon", {release("S2", "2.0.0", {needs("beta", "B099")})}},
      kBetaLibrary},
     {inManifest("alpha", "alpha-mod"), inManifest("sigma", "sigma-addon")},
     {{"alpha", "A1"}, {"beta", "B099"}, {"sigma", "S2"}}},
    {"ADiamondSolvedOnlyByAnOlderTopVersion",
     {{"top", "Top", {release("T2", "2.0", {needs("x"), needs("y")}), release("T1", "1.0", {needs("x")})}},
      {"x", "X", {release("X1", "1.0", {needs("lib", "L1")})}},
      {"y", "Y", {release("Y1", "1.0", {needs("lib", "L2")})}},
      {"lib", "Lib", {release("L2", "2.0"), release("L1", "1.0")}}},
     {added("top", "top")},
     {{"top", "T1"}, {"x", "X1"}, {"lib", "L1"}}},
    {"AnIncompatibleProjectIsAvoidedByAnOlderVersion",
     {{"host", "Host Mod", {release("H2", "2.0", {excludes("rival")}), release("H1", "1.0")}},
      {"rival", "Rival Mod", {release("R1", "1.0")}}},
     {added("host", "host-mod"), added("rival", "rival-mod")},
     {{"host", "H1"}, {"rival", "R1"}}},
    {"AnIncompatibleVersionIsAvoidedByAnOlderOne",
     {{"host", "Host Mod", {release("H2", "2.0", {excludes("rival", "R2")})}},
      {"rival", "Rival Mod", {release("R2", "2.0"), release("R1", "1.0")}}},
     {added("host", "host-mod"), added("rival", "rival-mod")},
     {{"host", "H2"}, {"rival", "R1"}}},
    {"ACycleEndsWithBothChosen",
     {{"a", "A", {release("A1", "1.0", {needs("b")})}}, {"b", "B", {release("B1", "1.0", {needs("a")})}}},
     {added("a", "a")},
     {{"a", "A1"}, {"b", "B1"}}},
    {"PinsByNumberAndByID",
     {{"p", "P", {release("P2", "2.0"), release("P1", "1.0")}},
      {"q", "Q", {release("Q2", "2.0"), release("Q1", "1.0")}}},
     {inManifest("p", "p", "1.0"), inManifest("q", "q", "Q1")},
     {{"p", "P1"}, {"q", "Q1"}}},
    {"ADependencyWithoutVersionsIsAvoided",
     {{"a", "A", {release("A2", "2.0", {needs("z")}), release("A1", "1.0")}},
      {"z", "Z", {forOlderMinecraft(release("Z1", "1.0"))}}},
     {added("a", "a")},
     {{"a", "A1"}}},
    {"APinOfTheManifestNoVersionAgreesWith",
     {{"sigma",
       "Sigma Addon",
       {release("S2", "2.0.0", {needs("beta", "B099")}), forOlderMinecraft(release("S1", "1.0.0"))}},
      kBetaLibrary},
     {inManifest("beta", "beta-library", "0.100.1"), inManifest("sigma", "sigma-addon")},
     {},
     {"Because Sigma Addon 2.0.0 requires Beta Library 0.99.0 and lumvex.toml pins Beta Library to 0.100.1, "
      "Sigma Addon 2.0.0 cannot be installed.",
      "And because no other version of Sigma Addon supports Minecraft 1.21.1 on fabric, sigma-addon cannot be "
      "installed. Change the pin of beta-library, or remove sigma-addon."}},
    {"TwoPinsOfTheManifestThatDisagree",
     {{"a", "A", {release("A1", "1.0", {needs("z", "Z2")})}}, {"z", "Z", {release("Z2", "2.0"), release("Z1", "1.0")}}},
     {inManifest("a", "a-mod", "1.0"), inManifest("z", "z-lib", "1.0")},
     {},
     {"Because A 1.0 requires Z 2.0 and lumvex.toml pins Z to 1.0, A 1.0 cannot be installed.",
      "And because no other version of A supports Minecraft 1.21.1 on fabric, a-mod cannot be installed. Change the "
      "pin of z-lib, or remove a-mod."}},
    {"TwoProjectsThatExcludeEachOther",
     {{"host", "Host Mod", {release("H1", "1.0.0", {excludes("rival")})}},
      {"rival", "Rival Mod", {release("R1", "1.0.0")}}},
     {added("host", "host-mod"), added("rival", "rival-mod")},
     {},
     {"Because Host Mod 1.0.0 is incompatible with Rival Mod, Rival Mod 1.0.0 cannot be installed.",
      "And because the command adds rival-mod and no other version of Rival Mod supports Minecraft 1.21.1 on "
      "fabric, Host Mod 1.0.0 cannot be installed.",
      "And because no other version of Host Mod supports Minecraft 1.21.1 on fabric, host-mod cannot be installed. "
      "Remove host-mod or rival-mod."}},
    {"EveryVersionNeedsALibraryWithoutVersions",
     {{"a", "A", {release("A1", "1.0", {needs("z")})}}, {"z", "Z", {forOlderMinecraft(release("Z1", "1.0"))}}},
     {inManifest("a", "a-mod")},
     {},
     {"Because A 1.0 requires Z and no version of Z supports Minecraft 1.21.1 on fabric, A 1.0 cannot be installed.",
      "And because no other version of A supports Minecraft 1.21.1 on fabric, a-mod cannot be installed. Remove "
      "a-mod."}},
};

class SolverTest : public ::testing::TestWithParam<solverCase> {
 protected:
  // Only the Project section is filled. Wanted projects reach solve as a separate argument, even
  // those made by inManifest, so the manifest here supplies just the game version, platform and
  // side.
  SolverTest() {
    manifest.Project = {.Name = "Pack", .Minecraft = "1.21.1", .Platform = "fabric", .Side = "client"};
    client.emplace(modrinth::NewClient({.baseURL = fake.BaseURL(), .contactEmail = "dev@example.com"}).value());
    for (const fakeMod& mod : GetParam().mods) {
      fake.AddProject({.id = mod.id, .slug = mod.id, .title = mod.title});
      for (const FakeVersion& version : mod.versions) fake.AddVersion(mod.id, version);
    }
  }

  // Declared before the client so that it is destroyed after it, and the client never outlives the
  // server it talks to.
  FakeModrinth fake;
  project::Manifest manifest;
  // Optional because the client needs the fake's address and is therefore built in the constructor
  // body.
  std::optional<modrinth::Client> client;
  std::stop_source stop;
};

TEST_P(SolverTest, ChoosesTheNewestSetThatWorksOrSaysWhyNoneDoes) {
  // The empty fourth argument means no kept versions, so the choice depends on the service's order
  // alone.
  const auto found = solve(stop.get_token(), manifest, *client, {}, GetParam().wanted);
  // Having no solution is still a value, with found set to false; an error here would mean the
  // solve itself failed. The message is evaluated only when the assertion fails, so error() is not
  // touched on success.
  ASSERT_TRUE(found.has_value()) << found.error().Message();
  std::map<std::string, std::string> chosen;
  for (const auto& [id, fp] : found->chosen) chosen[id] = fp.Version.ID;
  EXPECT_EQ(chosen, GetParam().chosen);
  EXPECT_EQ(found->found, !GetParam().chosen.empty());
  EXPECT_EQ(found->explanation, GetParam().explanation);
  for (const auto& [id, fp] : found->chosen) {
    // A chosen project nobody asked for must be marked as a dependency, and a wanted one must not,
    // even if another mod needs it too. In the first case that marks beta but neither alpha nor
    // sigma.
    const bool wanted = std::ranges::any_of(GetParam().wanted, [&](const auto& w) { return w.projectID == id; });
    EXPECT_EQ(fp.IsDependency, !wanted) << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverTest, ::testing::ValuesIn(kCases), CaseName());

// A project is asked for once, when the search first needs it, and a
// project (or version) only a version never chosen requires is never asked
// for.
TEST(SolverRequests, AsksForAProjectOnceAndOnlyWhenItIsNeeded) {
  FakeModrinth fake;
  project::Manifest manifest;
  manifest.Project = {.Name = "Pack", .Minecraft = "1.21.1", .Platform = "fabric", .Side = "client"};
  auto client = modrinth::NewClient({.baseURL = fake.BaseURL(), .contactEmail = "dev@example.com"}).value();
  // Only B001 leads to "unused", once by project and once by version ID alone. The search stops at
  // B099, so neither lookup may show up in the log.
  const std::vector<fakeMod> mods{{"alpha", "Alpha Mod", {release("A1", "0.6.0", {needs("beta")})}},
                                  {"sigma", "Sigma Addon", {release("S2", "2.0.0", {needs("beta", "B099")})}},
                                  {"unused", "Unused", {release("U1", "1.0")}},
                                  {"beta",
                                   "Beta Library",
                                   {release("B100", "0.100.1"), release("B099", "0.99.0"),
                                    release("B001", "0.1.0", {needs("unused"), needs("", "U1")})}}};
  for (const fakeMod& mod : mods) {
    fake.AddProject({.id = mod.id, .slug = mod.id, .title = mod.title});
    for (const FakeVersion& version : mod.versions) fake.AddVersion(mod.id, version);
  }
  std::stop_source stop;
  const auto found = solve(stop.get_token(), manifest, client, {},
                           {inManifest("alpha", "alpha-mod"), inManifest("sigma", "sigma-addon")});
  ASSERT_TRUE(found.has_value()) << found.error().Message();
  EXPECT_EQ(found->chosen.at("beta").Version.ID, "B099");
  std::vector<std::string> targets;
  // Drops the query string. A target without '?' stays whole, because find then returns npos and
  // substr takes everything.
  for (const auto& request : fake.Requests()) targets.push_back(request.target.substr(0, request.target.find('?')));
  // The exact sequence shows that beta is fetched as soon as alpha needs it, before sigma is
  // looked at. It also shows that swapping B100 for B099 after sigma's pin reuses the answers
  // already received.
  EXPECT_EQ(targets,
            (std::vector<std::string>{"/v2/project/alpha", "/v2/project/alpha/version", "/v2/project/beta",
                                      "/v2/project/beta/version", "/v2/project/sigma", "/v2/project/sigma/version"}));
}

// The kept version comes first while it fits; when it cannot go with the
// rest, the search goes on with the others in the service's order.
TEST(SolverKept, TriesTheKeptVersionFirst) {
  FakeModrinth fake;
  project::Manifest manifest;
  manifest.Project = {.Name = "Pack", .Minecraft = "1.21.1", .Platform = "fabric", .Side = "client"};
  auto client = modrinth::NewClient({.baseURL = fake.BaseURL(), .contactEmail = "dev@example.com"}).value();
  fake.AddProject({.id = "alpha", .slug = "alpha", .title = "Alpha Mod"});
  fake.AddVersion("alpha", release("A1", "0.6.0", {needs("beta", "B100")}));
  fake.AddProject({.id = "beta", .slug = "beta", .title = "Beta Library"});
  for (const FakeVersion& version : kBetaLibrary.versions) fake.AddVersion("beta", version);
  std::stop_source stop;

  // The map goes from project ID to the kept version's ID. B001 is the oldest of three, so getting
  // it proves the kept version outranks the newest, which would be B100.
  const auto alone = solve(stop.get_token(), manifest, client, {{"beta", {"B001", ""}}}, {added("beta", "beta")});
  ASSERT_TRUE(alone.has_value());
  EXPECT_EQ(alone->chosen.at("beta").Version.ID, "B001");

  // Alpha's only version pins beta to B100, so the kept B001 has to be given up although beta is
  // listed first.
  const auto pinned = solve(stop.get_token(), manifest, client, {{"beta", {"B001", ""}}},
                            {added("beta", "beta"), added("alpha", "alpha")});
  ASSERT_TRUE(pinned.has_value());
  EXPECT_EQ(pinned->chosen.at("beta").Version.ID, "B100");
}

}  // namespace
}  // namespace lumvex::install
