/*
 * Checks which Modrinth version is taken when a project offers betas, alphas and releases, under
 * the project's channel, one entry's channel and an already installed choice. Each row of kCases
 * fills a fake service and a manifest in the fixture's constructor; one test body then runs both
 * the resolver and solve() on them and holds both to the same version ID. Notices are compared
 * only for the resolver. A separate test pins the version types that versionTypesWithin() lists
 * for a channel.
 */
#include "install/channel.h"

#include <gtest/gtest.h>

#include "install/resolver.h"
#include "install/solver.h"
#include "support/fake_modrinth.h"
#include "support/install_fixture.h"

namespace lumvex::install {
namespace {

using testing::FakeModrinth;
using testing::FakeVersion;

FakeVersion ofType(const std::string& id, const std::string& number, const std::string& type) {
  return {.id = id,
          .versionNumber = number,
          .gameVersions = {"1.21.1"},
          .loaders = {"fabric"},
          .environment = "client_and_server",
          .versionType = type};
}

// One row: what the service offers, the two channel settings, where an empty string means none is
// set, and the expected ID and notices. With installed at nullopt nothing is kept from an earlier
// run.
struct channelCase {
  std::string name;
  std::vector<FakeVersion> versions;  // newest first
  std::string projectChannel;
  std::string entryChannel;
  std::optional<lockedChoice> installed;
  std::string chosen;
  std::vector<std::string> notices;
};

// The beta comes first and so is the newest: a result of C10 can only come from a channel or from
// the kept version, not from the order.
const std::vector<FakeVersion> kBetaOverRelease{ofType("C11b", "1.1.0-beta.1", "beta"),
                                                ofType("C10", "1.0.0", "release")};

const std::vector<channelCase> kCases{
    {"WithoutAChannelTheNewestOfAnyType", kBetaOverRelease, "", "", std::nullopt, "C11b", {}},
    {"TheReleaseChannelLeavesBetasOut", kBetaOverRelease, "release", "", std::nullopt, "C10", {}},
    {"AnEntryChannelWinsOverTheProjects", kBetaOverRelease, "release", "beta", std::nullopt, "C11b", {}},
    {"NoReleaseFallsBackToABetaWithANotice",
     {ofType("C12a", "1.2.0-alpha.1", "alpha"), ofType("C11b", "1.1.0-beta.1", "beta")},
     "release",
     "",
     std::nullopt,
     "C11b",
     {"Chan Mod has no release for Minecraft 1.21.1 on fabric; taking 1.1.0-beta.1, a beta."}},
    {"AMovingReleaseStaysARelease", kBetaOverRelease, "", "", lockedChoice{"C10", "", true}, "C10", {}},
    {"AMovingBetaMayTakeANewerBeta",
     {ofType("C12b", "1.2.0-beta.1", "beta"), ofType("C11b", "1.1.0-beta.1", "beta")},
     "",
     "",
     lockedChoice{"C11b", "", true},
     "C12b",
     {}},
};

class ChannelTest : public ::testing::TestWithParam<channelCase> {
 protected:
  ChannelTest() {
    manifest.Project = {.Name = "Pack",
                        .Minecraft = "1.21.1",
                        .Platform = "fabric",
                        .Side = "client",
                        .Channel = GetParam().projectChannel};
    // The client needs the fake server's address, so it is built here in the body; the optional
    // lets the member start empty.
    client.emplace(modrinth::NewClient({.baseURL = fake.BaseURL(), .contactEmail = "dev@example.com"}).value());
    fake.AddProject({.id = "chan", .slug = "chan-mod", .title = "Chan Mod"});
    for (const FakeVersion& version : GetParam().versions) fake.AddVersion("chan", version);
    if (GetParam().installed) kept["chan"] = *GetParam().installed;
  }

  FakeModrinth fake;
  project::Manifest manifest;
  std::optional<modrinth::Client> client;
  std::stop_source stop;
  keptVersions kept;
};

// The walk and the search take the same version.
TEST_P(ChannelTest, TheWalkAndTheSearchTakeTheVersionOfTheChannel) {
  resolverChoices choices{.kept = kept};
  // The map is keyed by project ID and gets an entry only when the row names a channel, so no
  // empty channel is stored.
  if (!GetParam().entryChannel.empty()) choices.channels["chan"] = GetParam().entryChannel;
  resolver r(stop.get_token(), manifest, *client, std::move(choices));
  ASSERT_TRUE(r.resolve("chan", "", true).has_value());
  EXPECT_EQ(r.resolved().at("chan").Version.ID, GetParam().chosen);
  EXPECT_EQ(r.notices(), GetParam().notices);

  // solve() gets the entry's channel inside the requirement instead of through a map, so both
  // routes must be fed from the same row.
  const auto found =
      solve(stop.get_token(), manifest, *client, kept, {{"chan", "*", "chan-mod", true, GetParam().entryChannel}});
  ASSERT_TRUE(found.has_value()) << found.error().Message();
  EXPECT_EQ(found->chosen.at("chan").Version.ID, GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChannelTest, ::testing::ValuesIn(kCases), CaseName());

// The service's filter for a channel: it and every more stable type; no
// channel asks for every type.
TEST(VersionTypes, AChannelTakesItsTypeAndTheMoreStableOnes) {
  EXPECT_EQ(versionTypesWithin(""), std::vector<std::string>{});
  EXPECT_EQ(versionTypesWithin("release"), (std::vector<std::string>{"release"}));
  EXPECT_EQ(versionTypesWithin("beta"), (std::vector<std::string>{"release", "beta"}));
  EXPECT_EQ(versionTypesWithin("alpha"), (std::vector<std::string>{"release", "beta", "alpha"}));
}

}  // namespace
}  // namespace lumvex::install
