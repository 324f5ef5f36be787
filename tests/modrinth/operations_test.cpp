/*
 * Drives the client's operations against a fake Modrinth service and checks both sides of the
 * exchange: the request target that the fake recorded and the fields decoded into the result. The
 * fixture seeds two projects, one file and two versions, both of Sodium, then empties the request
 * log so that a test sees only its own calls. onlyTarget reads that log and gives a target only
 * while exactly one request is in it, so tests with several steps check it before sending more or
 * call ClearRequests in between.
 */
#include <gtest/gtest.h>

#include "modrinth/client.h"
#include "support/fake_modrinth.h"

namespace lumvex::modrinth {
namespace {

using lumvex::testing::FakeFile;
using lumvex::testing::FakeModrinth;

class Operations : public ::testing::Test {
 protected:
  Operations()
      : client_(std::move(NewClient({.baseURL = modrinth_.BaseURL(), .contactEmail = "dev@example.com"}).value())) {
    modrinth_.AddProject({"AANobbMI", "sodium", "Sodium"});
    modrinth_.AddProject({"P7dR8mSH", "fabric-api", "Fabric API"});
    // The file must exist before the version that lists it; with the order reversed, s2 would be
    // given an empty FakeFile.
    jar_ = modrinth_.AddFile("sodium-0.5.jar", "sodium jar");
    modrinth_.AddVersion("AANobbMI",
                         {"s2", "0.5.0", {"1.20.1"}, {"fabric"}, "client", {jar_}, {{"", "P7dR8mSH", "", "required"}}});
    // s1 differs from s2 in game version and adds quilt, so a filter on 1.20.1 picks only s2 and a
    // filter on quilt only s1.
    modrinth_.AddVersion("AANobbMI", {"s1", "0.4.0", {"1.19.4"}, {"fabric", "quilt"}});
    modrinth_.ClearRequests();
  }

  // The path and query of the one request made so far.
  std::string onlyTarget() {
    // Any other number of requests comes back as text such as "2 requests", so a failed comparison
    // shows the count instead of indexing an empty log.
    auto requests = modrinth_.Requests();
    return requests.size() == 1 ? requests[0].target : std::to_string(requests.size()) + " requests";
  }

  // Must be declared before client_: members are initialised in declaration order, and client_ is
  // built from modrinth_.BaseURL().
  FakeModrinth modrinth_;
  Client client_;
  FakeFile jar_;
};

TEST_F(Operations, GetByIdOrSlug) {
  for (std::string reference : {"AANobbMI", "sodium"}) {
    Result<DetailedProject> project = client_.Get({}, reference);
    ASSERT_TRUE(project) << project.error().Message();
    EXPECT_EQ(project->ID, "AANobbMI");
    EXPECT_EQ(project->Slug, "sodium");
    EXPECT_EQ(project->Title, "Sodium");
    EXPECT_EQ(project->ProjectType, "mod");
    EXPECT_EQ(project->License.Id, "MIT");
    // The order in which the fixture added the versions.
    EXPECT_EQ(project->Versions, (std::vector<std::string>{"s2", "s1"}));
    EXPECT_NE(project->Updated, Timestamp{});
  }
  EXPECT_EQ(modrinth_.Requests()[1].target, "/v2/project/sodium");
  // The fake's answers carry rate-limit figures.
  EXPECT_EQ(client_.Limiter().Limit, 300);
  // The limit of 300 less the two lookups in the loop; another call before this line would change
  // the figure.
  EXPECT_EQ(client_.Limiter().Remain, 298);
  EXPECT_EQ(client_.Limiter().Reset, 60);
}

TEST_F(Operations, UnknownProjectIsA404WithoutApiError) {
  // The slash and the space must be escaped, as %2F and %20, or the reference would split into two
  // path segments.
  Result<DetailedProject> project = client_.Get({}, "a/b c");
  ASSERT_FALSE(project);
  EXPECT_EQ(onlyTarget(), "/v2/project/a%2Fb%20c");
  EXPECT_EQ(project.error().Message(), "modrinth API returned 404 Not Found");
  EXPECT_EQ(project.error().HttpStatus(), 404);
  // No error object came with the answer, so the message rests on the status alone.
  EXPECT_EQ(project.error().FindApiError(), nullptr);
}

TEST_F(Operations, GetVersionsWithAndWithoutFilter) {
  Result<std::vector<Version>> all = client_.GetVersions({}, "sodium");
  ASSERT_TRUE(all) << all.error().Message();
  EXPECT_EQ(onlyTarget(), "/v2/project/sodium/version");
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[1].Loaders, (std::vector<std::string>{"fabric", "quilt"}));

  modrinth_.ClearRequests();
  // The list travels as a JSON array, ["1.20.1"] before escaping. The false is sent too, because a
  // flag that was set to false differs from one left unset.
  Result<std::vector<Version>> filtered =
      client_.GetVersions({}, "AANobbMI", GetVersionsReq{.GameVersions = {"1.20.1"}, .IncludeChangelog = false});
  ASSERT_TRUE(filtered) << filtered.error().Message();
  EXPECT_EQ(onlyTarget(), "/v2/project/AANobbMI/version?game_versions=%5B%221.20.1%22%5D&include_changelog=false");
  ASSERT_EQ(filtered->size(), 1u);
  EXPECT_EQ((*filtered)[0].ID, "s2");

  Result<std::vector<Version>> quilt = client_.GetVersions({}, "AANobbMI", GetVersionsReq{.Loaders = {"quilt"}});
  ASSERT_TRUE(quilt);
  ASSERT_EQ(quilt->size(), 1u);
  EXPECT_EQ((*quilt)[0].ID, "s1");
}

TEST_F(Operations, GetVersion) {
  Result<Version> version = client_.GetVersion({}, "s2");
  ASSERT_TRUE(version) << version.error().Message();
  EXPECT_EQ(onlyTarget(), "/v2/version/s2");
  EXPECT_EQ(version->ProjectId, "AANobbMI");
  EXPECT_EQ(version->VersionNumber, "0.5.0");
  EXPECT_EQ(version->Environment, "client");
  ASSERT_EQ(version->Files.size(), 1u);
  EXPECT_EQ(version->Files[0].Filename, "sodium-0.5.jar");
  EXPECT_EQ(version->Files[0].URL, jar_.url);
  EXPECT_EQ(version->Files[0].Hashes.Sha512, jar_.sha512);
  // "sodium jar" is 10 bytes long.
  EXPECT_EQ(version->Files[0].Size, 10);
  ASSERT_EQ(version->Dependencies.size(), 1u);
  EXPECT_EQ(version->Dependencies[0].ProjectID, "P7dR8mSH");
  EXPECT_EQ(version->Dependencies[0].VersionID, "");
  EXPECT_EQ(version->Dependencies[0].DependencyType, "required");
}

TEST_F(Operations, BulkLookUpsAskAHundredAtATimeAndLeaveUnknownNamesOut) {
  // The answer follows the service's order, not the caller's: sodium comes first though asked for
  // last. "SODIUM" matches in spite of its case, and "unknown" is left out without an error.
  Result<std::vector<DetailedProject>> projects = client_.GetProjects({}, {"fabric-api", "unknown", "SODIUM"});
  ASSERT_TRUE(projects) << projects.error().Message();
  EXPECT_EQ(onlyTarget(), "/v2/projects?ids=%5B%22fabric-api%22%2C%22unknown%22%2C%22SODIUM%22%5D");
  ASSERT_EQ(projects->size(), 2u);
  EXPECT_EQ((*projects)[0].Slug, "sodium");
  EXPECT_EQ((*projects)[1].ID, "P7dR8mSH");

  modrinth_.ClearRequests();
  // 201 names make batches of 100, 100 and 1. s1 sits in the first and s2 alone in the third, so
  // the result proves that the batches are joined in order.
  std::vector<std::string> ids(201, "none");
  ids[0] = "s1";
  ids[200] = "s2";
  Result<std::vector<Version>> versions = client_.GetVersionsByID({}, ids);
  ASSERT_TRUE(versions) << versions.error().Message();
  ASSERT_EQ(modrinth_.RequestsTo("/v2/versions").size(), 3u);
  ASSERT_EQ(versions->size(), 2u);
  EXPECT_EQ((*versions)[0].ID, "s1");
  EXPECT_EQ((*versions)[1].ID, "s2");

  modrinth_.ClearRequests();
  // An empty list succeeds without any request.
  Result<std::vector<Version>> none = client_.GetVersionsByID({}, {});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_TRUE(modrinth_.Requests().empty());
}

TEST_F(Operations, Search) {
  Result<SearchRes> result = client_.Search({}, {.Query = "fabric api", .Facets = {{"versions:1.20.1"}}, .Limit = 10});
  ASSERT_TRUE(result) << result.error().Message();
  EXPECT_EQ(onlyTarget(), "/v2/search?facets=%5B%5B%22versions%3A1.20.1%22%5D%5D&limit=10&query=fabric+api");
  EXPECT_TRUE(result->Hits.empty());  // Fabric API has no version for 1.20.1

  // Part of a title in another case is enough to match, and the facet holds because s2 is for
  // 1.20.1.
  result = client_.Search({}, {.Query = "SOD", .Facets = {{"versions:1.20.1"}}});
  ASSERT_TRUE(result) << result.error().Message();
  ASSERT_EQ(result->Hits.size(), 1u);
  EXPECT_EQ(result->Hits[0].ID, "AANobbMI");
  EXPECT_EQ(result->Hits[0].Title, "Sodium");
  EXPECT_EQ(result->Hits[0].Author, "author");
  EXPECT_EQ(result->TotalHits, 1u);
}

TEST_F(Operations, SearchParameterErrorsSendNothing) {
  Result<SearchRes> empty = client_.Search({}, {});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().Message(), "empty query");
  // One above the largest limit accepted; the check runs before anything is sent.
  Result<SearchRes> tooMany = client_.Search({}, {.Query = "x", .Limit = 101});
  ASSERT_FALSE(tooMany);
  EXPECT_EQ(tooMany.error().Message(), "limit must be <=100");
  EXPECT_TRUE(modrinth_.Requests().empty());
}

TEST_F(Operations, GetFileByHash) {
  Result<GetFileByHashResp> found = client_.GetFileByHash({}, jar_.sha512);
  ASSERT_TRUE(found) << found.error().Message();
  EXPECT_EQ(onlyTarget(), "/v2/version_file/" + jar_.sha512 + "?algorithm=sha512");
  EXPECT_EQ(found->ProjectID, "AANobbMI");
  EXPECT_EQ(found->ID, "s2");
  EXPECT_FALSE(found->ChangelogUrl.has_value());

  // As long as a real SHA-512 in hex, 64 bytes or 128 digits, but the hash of no file added here.
  Result<GetFileByHashResp> missing = client_.GetFileByHash({}, std::string(128, '0'));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().HttpStatus(), 404);
}

}  // namespace
}  // namespace lumvex::modrinth
