/*
 * Runs the resolver against a fake service and checks which versions it chooses, how it walks
 * dependencies, which errors it gives and how many requests it makes. A test adds projects to the
 * fake, makes a resolver, calls resolve or resolveManifestDependency and reads the outcome from
 * resolved(). Request counts show which answers were reused, and one timed test shows that the
 * memo lets requests run ahead of the walk. The last tests cover packageDependencies, which turns
 * a version's dependency list into merged, sorted edges without any service.
 */
#include "install/resolver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/fake_modrinth.h"
#include "support/fake_mods.h"

namespace lumvex::install {
namespace {

using testing::FakeDependency;
using testing::FakeModrinth;
using testing::FakeVersion;

// The project comes first here although the struct lists the version first; both are strings, so
// swapped arguments would still compile.
FakeDependency needs(const std::string& projectId, const std::string& versionId = "",
                     const std::string& type = "required") {
  return {.versionId = versionId, .projectId = projectId, .dependencyType = type};
}

// A fake service holding mods for fabric on Minecraft 1.21.1, and a resolver
// for a fabric client project on it. Every case runs twice: one request
// after another, and with the client's memo, through which the resolver
// asks ahead; decisions and errors must not differ.
class ResolverTest : public ::testing::TestWithParam<bool> {
 protected:
  ResolverTest() {
    // The tests' expectations rest on these values: versions for forge or for Minecraft 1.20 are
    // there to be refused.
    manifest.Project = {.Name = "Pack", .Minecraft = "1.21.1", .Platform = "fabric", .Side = "client"};
    // The client is optional because it can be built only here, once the fake service has an
    // address to give it.
    client.emplace(
        modrinth::NewClient({.baseURL = fake.BaseURL(), .contactEmail = "dev@example.com", .memo = lookAhead()})
            .value());
  }

  // GoogleTest sets the parameter before it builds the fixture, so the constructor can already use
  // it.
  static bool lookAhead() { return GetParam(); }

  // The order of the versions is the order of the service's answer, and the first suitable one
  // wins, so tests list the newest first. The derived slug and title, "slug-A" and "Title A" for
  // "A", turn up in references and error messages.
  void addMod(const std::string& id, std::vector<FakeVersion> versions) {
    testing::AddProjectOnFabric(fake, {.id = id, .slug = "slug-" + id, .title = "Title " + id}, std::move(versions));
  }

  // Each resolver starts with nothing resolved but uses the fixture's one client, so with the memo
  // on, a second resolver can be answered from the first one's requests.
  resolver make(resolverChoices choices = {}) {
    return resolver(stop.get_token(), manifest, *client, std::move(choices));
  }

  // Counts what reached the service since the test began, across all resolvers; answers from the
  // memo do not show up.
  std::size_t apiRequests() const { return fake.Requests().size(); }

  // Declared before the client and so destroyed after it: the service is still there while the
  // client is torn down.
  FakeModrinth fake;
  project::Manifest manifest;
  std::optional<modrinth::Client> client;
  std::stop_source stop;
};

TEST_P(ResolverTest, ChoosesTheFirstCompatibleVersionAndFetchesAProjectOnce) {
  // A2 is listed first but is for forge only, so the walk passes over it and takes A1.
  addMod("A", {{.id = "A2", .versionNumber = "2.0", .loaders = {"forge"}}, {.id = "A1", .versionNumber = "1.0"}});
  resolver r = make();
  ASSERT_TRUE(r.resolve("A", "", true).has_value());
  // Asking again as a dependency neither sends a request nor takes away the direct mark set by the
  // first call.
  ASSERT_TRUE(r.resolve("A", "", false).has_value());
  EXPECT_EQ(r.resolved().at("A").Version.ID, "A1");
  EXPECT_FALSE(r.resolved().at("A").IsDependency);
  EXPECT_EQ(apiRequests(), 2u);  // Get and GetVersions, once
  const auto versions = fake.RequestsTo("/v2/project/A/version");
  ASSERT_EQ(versions.size(), 1u);
  // The Minecraft version is sent as a percent-encoded JSON array, ["1.21.1"], so the service
  // already narrows the list.
  EXPECT_EQ(versions[0].target, "/v2/project/A/version?game_versions=%5B%221.21.1%22%5D&include_changelog=false");
  EXPECT_TRUE(r.visiting().empty());
}

// A kept version wins over a newer one while the manifest accepts it; one
// the manifest refuses now (another loader), or that no longer lists the
// Minecraft version, gives way to the rules' choice; a pin beats it.
TEST_P(ResolverTest, KeepsTheLockedVersionWhileTheManifestAcceptsIt) {
  addMod("A", {{.id = "A3", .versionNumber = "3.0"}, {.id = "A2", .versionNumber = "2.0"}});
  addMod("B", {{.id = "B2", .versionNumber = "2.0"}, {.id = "B1", .versionNumber = "1.0", .loaders = {"forge"}}});
  addMod("C", {{.id = "C2", .versionNumber = "2.0"}, {.id = "C1", .versionNumber = "1.0", .gameVersions = {"1.20"}}});
  addMod("D", {{.id = "D3", .versionNumber = "3.0"}, {.id = "D2", .versionNumber = "2.0"}});
  // A2 still fits and stays although A3 is newer. B1 is for forge and C1 lists only 1.20, so B2
  // and C2 are chosen. D's kept D2 would fit too, but the pin passed to resolve below comes first.
  resolver r = make({.kept = {{"A", {"A2", ""}}, {"B", {"B1", ""}}, {"C", {"C1", ""}}, {"D", {"D2", ""}}}});
  for (const char* id : {"A", "B", "C"}) ASSERT_TRUE(r.resolve(id, "", true).has_value()) << id;
  ASSERT_TRUE(r.resolve("D", "D3", true).has_value());
  EXPECT_EQ(r.resolved().at("A").Version.ID, "A2");
  EXPECT_EQ(r.resolved().at("B").Version.ID, "B2");
  EXPECT_EQ(r.resolved().at("C").Version.ID, "C2");
  EXPECT_EQ(r.resolved().at("D").Version.ID, "D3");
}

TEST_P(ResolverTest, FollowsRequiredDependenciesOnly) {
  addMod("A", {{.id = "A1",
                .versionNumber = "1.0",
                .dependencies = {needs("B"), needs("O", "", "optional"), needs("I", "", "incompatible"),
                                 needs("E", "", "embedded"), needs("C", "", "")}}});
  addMod("B", {{.id = "B1", .versionNumber = "1.0"}});
  addMod("C", {{.id = "C1", .versionNumber = "1.0"}});
  resolver r = make();
  ASSERT_TRUE(r.resolve("A", "", true).has_value());
  // A, B and C: a dependency with an empty type counts as required.
  EXPECT_EQ(r.resolved().size(), 3u);
  EXPECT_TRUE(r.resolved().at("B").IsDependency);
  EXPECT_TRUE(r.resolved().at("C").IsDependency);
  EXPECT_EQ(apiRequests(), 6u);
  for (const auto& request : fake.Requests()) {
    EXPECT_EQ(request.path.find("/O"), std::string::npos) << request.path;
    EXPECT_EQ(request.path.find("/I"), std::string::npos) << request.path;
    EXPECT_EQ(request.path.find("/E"), std::string::npos) << request.path;
  }
}

TEST_P(ResolverTest, PromotesToDirectInEitherOrder) {
  addMod("A", {{.id = "A1", .versionNumber = "1.0", .dependencies = {needs("B")}}});
  addMod("B", {{.id = "B1", .versionNumber = "1.0"}});
  // Here B first comes in through A and is then asked for directly, which clears its mark; below,
  // it is direct from the start and A's need for it does not set the mark.
  resolver depFirst = make();
  ASSERT_TRUE(depFirst.resolve("A", "", true).has_value());
  ASSERT_TRUE(depFirst.resolve("B", "", true).has_value());
  EXPECT_FALSE(depFirst.resolved().at("B").IsDependency);

  resolver directFirst = make();
  ASSERT_TRUE(directFirst.resolve("B", "", true).has_value());
  ASSERT_TRUE(directFirst.resolve("A", "", true).has_value());
  EXPECT_FALSE(directFirst.resolved().at("B").IsDependency);
}

TEST_P(ResolverTest, PinConflictDependsOnOrder) {
  addMod("A", {{.id = "A1", .versionNumber = "1.0", .dependencies = {needs("B", "B2")}}});
  addMod("B", {{.id = "B1", .versionNumber = "1.0"}, {.id = "B2", .versionNumber = "2.0"}});

  // Alone, B gets B1, the first listed. A then needs B2, and the resolver reports the conflict
  // instead of revising its earlier choice. The message names version IDs, not numbers.
  resolver bFirst = make();
  ASSERT_TRUE(bFirst.resolve("B", "", true).has_value());
  const auto conflict = bFirst.resolve("A", "", true);
  ASSERT_FALSE(conflict.has_value());
  EXPECT_EQ(conflict.error().Message(),
            R"(resolve dependency of "Title A": conflicting requirements for "Title B": versions B1 and B2)");

  // With A first, B is already fixed at B2 when it is asked for without a pin, and a request
  // without a pin accepts any version already chosen.
  resolver aFirst = make();
  ASSERT_TRUE(aFirst.resolve("A", "", true).has_value());
  ASSERT_TRUE(aFirst.resolve("B", "", true).has_value());
  EXPECT_EQ(aFirst.resolved().at("B").Version.ID, "B2");
}

// B refers back to A by its ID, under which A is already recorded, so the walk turns back without
// an error or another request.
TEST_P(ResolverTest, CyclesResolveWithoutError) {
  addMod("A", {{.id = "A1", .versionNumber = "1.0", .dependencies = {needs("B")}}});
  addMod("B", {{.id = "B1", .versionNumber = "1.0", .dependencies = {needs("A")}}});
  resolver r = make();
  ASSERT_TRUE(r.resolve("A", "", true).has_value());
  EXPECT_EQ(r.resolved().size(), 2u);
  EXPECT_EQ(apiRequests(), 4u);
}

TEST_P(ResolverTest, AReferenceMetAgainWhileInProgressIsACycle) {
  // "slug-A" is recorded under "A", so meeting the slug again is a cycle.
  addMod("A", {{.id = "A1", .versionNumber = "1.0", .dependencies = {needs("B")}}});
  addMod("B", {{.id = "B1", .versionNumber = "1.0", .dependencies = {needs("slug-A")}}});
  resolver r = make();
  // Starting from the slug makes the walk hold "slug-A" as in progress while the result is filed
  // under "A". B's reference by slug therefore misses the finished entry and meets the open one.
  const auto result = r.resolve("slug-A", "", true);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().Message(), R"(resolve dependency of "Title A": resolve dependency of "Title B": )"
                                      R"(dependency cycle involving project "Title A")");
  // The in-progress marks are removed on the way out of a failure too; one left behind would make
  // a later call report a false cycle.
  EXPECT_TRUE(r.visiting().empty());
}

TEST_P(ResolverTest, VersionOnlyDependenciesAreLookedUpByVersion) {
  // The dependency names only a version, so its project has to be learned from the version's
  // record first. D2 is listed first, but D1 stays pinned.
  addMod("A", {{.id = "A1", .versionNumber = "1.0", .dependencies = {needs("", "D1")}}});
  addMod("D", {{.id = "D2", .versionNumber = "2.0"}, {.id = "D1", .versionNumber = "1.0"}});
  resolver r = make();
  ASSERT_TRUE(r.resolve("A", "", true).has_value());
  EXPECT_EQ(r.resolved().at("D").Version.ID, "D1");
  // A: Get, GetVersions; D1's project: GetVersion; D: Get, GetVersion
  // (pinned), which the memo answers.
  EXPECT_EQ(apiRequests(), lookAhead() ? 4u : 5u);
  EXPECT_EQ(fake.RequestsTo("/v2/version/D1").size(), lookAhead() ? 1u : 2u);
}

TEST_P(ResolverTest, AFailingDependencyInTheMiddleOfALevelGivesTheWalksError) {
  // B, C and D are asked for together once A is chosen; C fails first in
  // the walk's order even though D fails too.
  addMod("A", {{.id = "A1", .versionNumber = "1.0", .dependencies = {needs("B"), needs("C"), needs("D")}}});
  // D is never added to the fake, so asking for it fails as well.
  addMod("B", {{.id = "B1", .versionNumber = "1.0", .dependencies = {needs("E")}}});
  addMod("C", {{.id = "C1", .versionNumber = "1.0", .loaders = {"forge"}}});
  addMod("E", {{.id = "E1", .versionNumber = "1.0"}});
  // Holding back B's answer lets those for C and D arrive first, so an error reported by order of
  // arrival would be the wrong one.
  fake.Delay("/v2/project/B", std::chrono::milliseconds(50));
  resolver r = make();
  const auto result = r.resolve("A", "", true);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().Message(), R"(resolve dependency of "Title A": mod "Title C" has no fabric version)");
  // The walk finishes B and its dependency E before it gets to C, and it stops there, so D is
  // never recorded even if its answer had come.
  EXPECT_TRUE(r.resolved().contains("E"));
  EXPECT_FALSE(r.resolved().contains("D"));
}

TEST_P(ResolverTest, DependencyWithoutIdentityFails) {
  addMod("A", {{.id = "A1", .versionNumber = "1.0", .dependencies = {needs("", "")}}});
  resolver r = make();
  EXPECT_EQ(r.resolve("A", "", true).error().Message(),
            R"(project "Title A" contains a required dependency without a project identity)");
}

TEST_P(ResolverTest, PinnedVersionChecks) {
  addMod("A",
         {{.id = "A1", .versionNumber = "1.0"}, {.id = "AOLD", .versionNumber = "0.9", .gameVersions = {"1.20.1"}}});
  addMod("B", {{.id = "B1", .versionNumber = "1.0"}});
  struct Case {
    std::string version, error;
  };
  // B1 exists but belongs to B, and the 1.0 in its message is B1's number. AOLD belongs to A but
  // lists only 1.20.1. NOPE is unknown to the service, whose 404 is passed on as it is.
  const Case cases[] = {
      {"B1", R"(version 1.0 does not belong to project "Title A")"},
      {"AOLD", R"(project "Title A" version 0.9 does not support Minecraft 1.21.1)"},
      {"NOPE", "modrinth API returned 404 Not Found"},
  };
  for (const auto& c : cases) {
    // A new resolver for each case keeps one pin from conflicting with the next.
    resolver r = make();
    EXPECT_EQ(r.resolve("A", c.version, true).error().Message(), c.error);
  }
  // A version record without a project ID passes the ownership check.
  fake.Override("/v2/version/LOOSE", 200,
                R"({"id":"LOOSE","version_number":"1.1","game_versions":["1.21.1"],"loaders":["fabric"],)"
                R"("environment":"client_only","files":[]})");
  resolver r = make();
  // The version also has an empty file list, which does not stop it from being chosen.
  ASSERT_TRUE(r.resolve("A", "LOOSE", true).has_value());
  EXPECT_EQ(r.resolved().at("A").Version.VersionNumber, "1.1");
}

TEST_P(ResolverTest, ManifestConstraints) {
  // A3 and A2 share the number 1.2, so A2 can be reached only by its ID.
  addMod("A", {{.id = "A3", .versionNumber = "1.2"},
               {.id = "A2", .versionNumber = "1.2"},
               {.id = "A1", .versionNumber = "1.1"}});
  struct Case {
    std::string constraint, chosen, error;
  };
  // This error is for constraints that begin with a comparison sign, "=1.2" included. "1.2>=" does
  // not begin with one, so it is compared as an exact number or ID and matches nothing.
  const std::string range = R"(version ranges are not supported: use "*" or an exact provider version number or ID)";
  const Case cases[] = {
      {"", "A3", ""},
      {"*", "A3", ""},
      {">=1.2", "", range},
      {"=1.2", "", range},
      {"<2", "", range},
      {"1.2", "A3", ""},  // the first of equal numbers in response order
      {"A2", "A2", ""},
      {"1.1", "A1", ""},
      {"1.2>=", "",
       R"(project "Title A" has no version matching manifest constraint "1.2>=" for Minecraft 1.21.1 on fabric)"},
  };
  for (const auto& c : cases) {
    resolver r = make();
    const auto result = r.resolveManifestDependency("A", c.constraint);
    if (c.error.empty()) {
      ASSERT_TRUE(result.has_value()) << c.constraint << ": " << result.error().Message();
      EXPECT_EQ(r.resolved().at("A").Version.ID, c.chosen) << c.constraint;
      // What the manifest names is direct, with no flag to pass as resolve needs.
      EXPECT_FALSE(r.resolved().at("A").IsDependency);
    } else {
      EXPECT_EQ(result.error().Message(), c.error) << c.constraint;
    }
  }
}

// Cases of asking ahead, which only the memo does.
class ResolverLookAheadTest : public ResolverTest {};

// Ahead of the depth-first walk: while the walk waits deep in X's subtree,
// the version Y will get is worked out from its answers and Y's own
// dependency asked for, so Y1 is on its way long before the walk reaches Y.
TEST_P(ResolverLookAheadTest, AsksForTheSubtreeOfALaterDependencyWhileTheWalkWaitsOnAnEarlierOne) {
  addMod("R", {{.id = "R1", .versionNumber = "1.0", .dependencies = {needs("X"), needs("Y")}}});
  addMod("X", {{.id = "X-1", .versionNumber = "1.0", .dependencies = {needs("X1")}}});
  addMod("X1", {{.id = "X1-1", .versionNumber = "1.0"}});
  addMod("Y", {{.id = "Y-1", .versionNumber = "1.0", .dependencies = {needs("Y1")}}});
  addMod("Y1", {{.id = "Y1-1", .versionNumber = "1.0"}});
  // X1's answer is held for three seconds and the polling below gives up after two. The second in
  // between leaves time to check that the walk is still waiting.
  constexpr std::chrono::seconds kHeld{3};
  fake.Delay("/v2/project/X1", kHeld);
  resolver r = make();
  // The walk needs its own thread, because this one has to watch the service's requests while
  // resolve blocks.
  std::future<Result<void>> walk = std::async(std::launch::async, [&] { return r.resolve("R", "", true); });
  const auto deadline = std::chrono::steady_clock::now() + kHeld - std::chrono::seconds(1);
  while (fake.RequestsTo("/v2/project/Y1").empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(fake.RequestsTo("/v2/project/Y1").size(), 1u) << "Y1 not asked for while X1 was held";
  // A wait of zero only asks for the state: a timeout means the walk has not returned, so Y1 was
  // asked for while X1 was still held.
  EXPECT_EQ(walk.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  const Result<void> done = walk.get();
  ASSERT_TRUE(done) << done.error().Message();
  EXPECT_EQ(r.resolved().size(), 5u);
  // Five projects with two requests each: asking ahead moves requests forward but adds none.
  EXPECT_EQ(apiRequests(), 10u);  // each project and its versions, once
}

// Values gives false and true, so each ResolverTest case runs without and with the memo, and the
// names tell the two runs apart in the output.
INSTANTIATE_TEST_SUITE_P(Walks, ResolverTest, ::testing::Values(false, true),
                         [](const auto& instance) { return instance.param ? "MemoAndLookAhead" : "OneAfterAnother"; });
// Only with the memo, since without it nothing is asked ahead and the test would fail. The cases
// of the base class are not run again here.
INSTANTIATE_TEST_SUITE_P(Walks, ResolverLookAheadTest, ::testing::Values(true),
                         [](const auto&) { return "MemoAndLookAhead"; });

// Sets just the two IDs, which are enough for matching a dependency to a chosen version.
FullProject chosen(const std::string& project, const std::string& version) {
  FullProject fp;
  fp.Project.ID = project;
  fp.Version.ID = version;
  return fp;
}

// Takes the project before the version, the reverse of the struct's order.
modrinth::VersionDependency dep(const std::string& project, const std::string& version, const std::string& type) {
  return {.VersionID = version, .ProjectID = project, .DependencyType = type};
}

TEST(PackageDependencies, EdgesPointAtChosenVersions) {
  const std::map<std::string, FullProject> byID{{"B", chosen("B", "B7")}, {"D", chosen("D", "V")}};
  modrinth::Version version;
  version.Dependencies = {dep("B", "", "required"),     dep("C", "W", "optional"), dep("", "V", "required"),
                          dep("E", "", "incompatible"), dep("", "", "required"),   dep("", "X", "embedded"),
                          dep("", "ORPHAN", "")};
  // B names no version and gets the chosen B7; the entry with only version V is traced back to D.
  // C was not chosen, so it keeps its own W and stays optional. The incompatible and embedded
  // entries and the one without any ID are dropped. ORPHAN has no type and counts as required. The
  // edges are sorted by project, so ORPHAN, with no project, moves from last to first.
  const std::vector<project::PackageDependency> expected{
      {"", "ORPHAN", true}, {"B", "B7", true}, {"C", "W", false}, {"D", "V", true}};
  EXPECT_EQ(packageDependencies(byID, version), expected);
}

TEST(PackageDependencies, RepeatedProjectMergesRequired) {
  modrinth::Version version;
  version.Dependencies = {dep("B", "1", "required"), dep("B", "2", "optional")};
  // One edge is left for each project: the later entry's version replaces the earlier one, but
  // required stays true once any entry has set it.
  const std::vector<project::PackageDependency> expected{{"B", "2", true}};
  EXPECT_EQ(packageDependencies({}, version), expected);
}

}  // namespace
}  // namespace lumvex::install
