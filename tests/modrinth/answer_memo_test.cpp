/*
 * Checks how a client remembers answers, counting the requests that reach a fake server. With the
 * memo on, a repeated call or one that follows its look-ahead shares a single request; with it
 * off, calls ask anew. The last test stops a look-ahead while its answer is still held back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "modrinth/client.h"
#include "support/fake_modrinth.h"

namespace lumvex::modrinth {
namespace {

using lumvex::testing::FakeModrinth;
using ::testing::SizeIs;

class Memo : public ::testing::Test {
 protected:
  // One project with one version is all the server knows, so other names get a 404.
  Memo() {
    modrinth_.AddProject({"AANobbMI", "sodium", "Sodium"});
    modrinth_.AddVersion("AANobbMI", {"s1", "0.5.0", {"1.20.1"}, {"fabric"}});
  }
  Client client(bool memo) {
    return NewClient({.baseURL = modrinth_.BaseURL(), .contactEmail = "dev@example.com", .memo = memo}).value();
  }
  FakeModrinth modrinth_;
};

TEST_F(Memo, AGetIsAskedOnceAndAnsweredAlike) {
  Client remembering = client(true);
  for (int i = 0; i < 3; ++i) {
    auto project = remembering.Get({}, "AANobbMI");
    ASSERT_TRUE(project) << project.error().Message();
    EXPECT_EQ(project->Slug, "sodium");
    auto missing = remembering.Get({}, "nothing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().HttpStatus(), 404);
  }
  EXPECT_THAT(modrinth_.RequestsTo("/v2/project/AANobbMI"), SizeIs(1));
  // The 404 is remembered like a good answer: three calls, one request.
  EXPECT_THAT(modrinth_.RequestsTo("/v2/project/nothing"), SizeIs(1));

  Client forgetting = client(false);
  ASSERT_TRUE(forgetting.Get({}, "AANobbMI"));
  forgetting.GetAhead({}, "AANobbMI");
  ASSERT_TRUE(forgetting.Get({}, "AANobbMI"));
  // One request came from the remembering client and two from the Get calls of this one. GetAhead
  // sent nothing, since without a memo its answer could not be kept.
  EXPECT_THAT(modrinth_.RequestsTo("/v2/project/AANobbMI"), SizeIs(3));
}

TEST_F(Memo, ACallFindsItsLookAheadOnTheWay) {
  // The delay keeps the first answer under way when Get asks for it, so Get has to join that
  // request instead of finding a finished one.
  modrinth_.Delay("/v2/project/AANobbMI", std::chrono::milliseconds(100));
  Client remembering = client(true);
  remembering.GetAhead({}, "AANobbMI");
  remembering.GetVersionsAhead({}, "AANobbMI");
  remembering.GetVersionAhead({}, "missing");
  auto project = remembering.Get({}, "AANobbMI");
  ASSERT_TRUE(project) << project.error().Message();
  auto versions = remembering.GetVersions({}, "AANobbMI");
  ASSERT_TRUE(versions) << versions.error().Message();
  EXPECT_THAT(*versions, SizeIs(1));
  EXPECT_EQ(remembering.GetVersion({}, "missing").error().HttpStatus(), 404);
  // Three look-aheads and three calls make three requests, the failed one included.
  EXPECT_THAT(modrinth_.Requests(), SizeIs(3));
}

TEST_F(Memo, StoppingTheRunEndsItsLookAheads) {
  modrinth_.Delay("/v2/project/AANobbMI", std::chrono::seconds(10));
  Client remembering = client(true);
  std::stop_source stop;
  remembering.GetAhead(stop.get_token(), "AANobbMI");
  stop.request_stop();
  // This call has an empty token that cannot be stopped, so the cancellation it reports comes from
  // the look-ahead it joined.
  auto project = remembering.Get({}, "AANobbMI");
  ASSERT_FALSE(project);
  EXPECT_TRUE(project.error().Is(std::errc::operation_canceled)) << project.error().Message();
}

}  // namespace
}  // namespace lumvex::modrinth
