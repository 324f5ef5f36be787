/*
 * Checks when a failed request is sent again and how long the client waits before that. The first
 * tests call rateLimitWait and RetrySchedule directly with answers made by hand. The later ones
 * send real requests to local servers through RecordingClient, which notes each wait and notice
 * instead of sleeping, so the back-offs cost no time. The number of requests a server saw and the
 * list of recorded waits together show what the schedule decided.
 */
#include "modrinth/retry.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <memory>

#include "modrinth/pipeline.h"
#include "support/fake_http_server.h"
#include "support/fake_modrinth.h"
#include "support/stalled_listener.h"

namespace lumvex::modrinth {
namespace {

using namespace std::chrono_literals;
using lumvex::testing::FakeHttpServer;
using lumvex::testing::FakeModrinth;
using lumvex::testing::StalledListener;
using std::chrono::milliseconds;

// An empty body becomes a failed Result, not an empty JSON value, so the cases without a body also
// cover answers that have no JSON to read. A body that is given must be valid JSON, because the
// parser throws otherwise.
HttpResponse answer(long status, const std::string& body = "", const std::string& retryAfter = "") {
  HttpResponse response;
  response.status = status;
  response.body = body.empty() ? Result<boost::json::value>(Fail("empty")) : boost::json::parse(body);
  if (!retryAfter.empty()) response.headers.Add("Retry-After", retryAfter);
  return response;
}

std::string liveBody(long long waitMs) {
  return R"({"error":"ratelimit_error","description":"rate limit exceeded; retry after )" + std::to_string(waitMs) +
         R"( milliseconds"})";
}

TEST(RateLimitWait, TheAnswerNamesTheWait) {
  struct Case {
    HttpResponse response;
    milliseconds want;
  };
  const Case cases[] = {
      {answer(429, liveBody(1234)), 1234ms},
      {answer(429, liveBody(0)), 0ms},
      // The body's milliseconds come before Retry-After.
      {answer(429, liveBody(200), "7"), 200ms},
      {answer(429, R"({"error":"ratelimit_error","description":"slow down"})", "7"), 7s},
      {answer(429, "", "120"), 120s},
      // Without a usable figure: one second.
      {answer(429), 1s},
      {answer(429, "", "Wed, 21 Oct 2026 07:28:00 GMT"), 1s},
      {answer(429, "", "-5"), 1s},
      {answer(429, R"({"error":"ratelimit_error","description":"retry after soon"})"), 1s},
  };
  for (const Case& c : cases) EXPECT_EQ(rateLimitWait(c.response), c.want);
}

// The waits of a schedule fed the same outcome until it stops.
std::vector<milliseconds> waitsFor(const Result<HttpResponse>& outcome) {
  // One schedule serves the whole run, since its limits add up over the outcomes it is fed. The
  // loop relies on it to return no wait once a limit is reached.
  RetrySchedule schedule;
  std::vector<milliseconds> waits;
  while (auto wait = schedule.Next(outcome)) waits.push_back(wait->duration);
  return waits;
}

TEST(RetrySchedule, LimitsEachKindOfFault) {
  using Waits = std::vector<milliseconds>;
  // Three waits mean four attempts in all, the first one included.
  EXPECT_EQ(waitsFor(answer(429, liveBody(300))), (Waits{300ms, 300ms, 300ms}));
  // 60 seconds of waiting in all.
  EXPECT_EQ(waitsFor(answer(429, liveBody(25'000))), (Waits{25s, 25s}));
  // The limit of 60 seconds is on the sum, and reaching it exactly is allowed. Waits of 25 s stop
  // after two, as a third would make 75 s; one of 60 s fits once; one of 60.001 s is refused at
  // once, not shortened.
  EXPECT_EQ(waitsFor(answer(429, liveBody(60'000))), (Waits{60s}));
  EXPECT_EQ(waitsFor(answer(429, liveBody(60'001))), Waits{});
  // Transient faults: three attempts in all, after a short back-off.
  for (long status : {502, 503, 504}) EXPECT_EQ(waitsFor(answer(status)), (Waits{500ms, 1000ms})) << status;
  // The error code is what marks this failure as transient. The error with just a text further
  // down has none and is not tried again.
  EXPECT_EQ(waitsFor(Fail(Error::WithCode("connect", std::make_error_code(std::errc::connection_refused)))),
            (Waits{500ms, 1000ms}));
  // Everything else ends the request at once.
  for (long status : {200, 404, 500, 501}) EXPECT_EQ(waitsFor(answer(status)), Waits{}) << status;
  EXPECT_EQ(waitsFor(Fail(Error("timed out"))), Waits{});
}

TEST(RetrySchedule, RateLimitAndTransientFaultsCountApart) {
  RetrySchedule schedule;
  // Two 503 answers use up the transient retries. The 429 after them still gets its wait, and it
  // does not give the transient count anything back, so the last 503 ends the request.
  ASSERT_TRUE(schedule.Next(answer(503)));
  ASSERT_TRUE(schedule.Next(answer(503)));
  EXPECT_TRUE(schedule.Next(answer(429, liveBody(10)))->rateLimited);
  EXPECT_FALSE(schedule.Next(answer(503)));
}

// A client on `baseURL` whose waits are recorded instead of slept; `onWait`
// runs during each wait.
struct RecordingClient {
  explicit RecordingClient(const std::string& baseURL, std::function<void()> onWait = {},
                           milliseconds timeout = ClientOptions{}.timeout) {
    ClientOptions options{.baseURL = baseURL, .contactEmail = "dev@example.com", .timeout = timeout};
    // Both callbacks hold `this`, so the object has to stay where it was built for as long as its
    // client is in use. The duration is recorded before `onWait` runs.
    options.wait = [this, onWait = std::move(onWait)](std::stop_token, milliseconds duration) {
      waits.push_back(duration);
      if (onWait) onWait();
      return true;
    };
    options.notice = [this](const std::string& line) { notices.push_back(line); };
    client = std::make_unique<Client>(NewClient(std::move(options)).value());
  }

  std::unique_ptr<Client> client;
  std::vector<milliseconds> waits;
  std::vector<std::string> notices;
};

class RetryTest : public ::testing::Test {
 protected:
  RetryTest() { modrinth.AddProject({.id = "P", .slug = "p", .title = "P"}); }

  Result<DetailedProject> getP() { return recording.client->Get({}, "P"); }

  // The server is declared before the client because the client's initializer needs its address.
  // Members are destroyed in reverse, so the client also goes before the server.
  FakeModrinth modrinth;
  RecordingClient recording{modrinth.BaseURL()};
};

TEST_F(RetryTest, ARateLimitedRequestIsSentAgain) {
  // The first two requests get a 429 that names 20 ms and the third one passes, which makes three
  // requests and two waits.
  modrinth.Throttle("/v2/project/P", 2, 20ms);
  const Result<DetailedProject> project = getP();
  ASSERT_TRUE(project) << project.error().Message();
  EXPECT_EQ(project->ID, "P");
  EXPECT_EQ(modrinth.RequestsTo("/v2/project/P").size(), 3u);
  EXPECT_EQ(recording.waits, (std::vector<milliseconds>{20ms, 20ms}));
  // A wait this short is not announced.
  EXPECT_TRUE(recording.notices.empty());
}

TEST_F(RetryTest, FourRateLimitsEndWithTheLastAnswer) {
  // Four refusals are one more than the schedule retries, so the fourth answer becomes the error,
  // with the wording and the status the service gave.
  modrinth.Throttle("/v2/project/P", 4, 1500ms);
  const Result<DetailedProject> project = getP();
  ASSERT_FALSE(project);
  EXPECT_EQ(project.error().Message(),
            "modrinth API: ratelimit_error: rate limit exceeded; retry after 1500 milliseconds");
  EXPECT_EQ(project.error().HttpStatus(), 429);
  EXPECT_EQ(modrinth.RequestsTo("/v2/project/P").size(), 4u);
  // Waits of more than a second are announced.
  EXPECT_EQ(recording.notices, std::vector<std::string>(3, "Rate limited by Modrinth, retrying in 1.5 seconds."));
}

TEST_F(RetryTest, TransientStatusesAreTriedThreeTimes) {
  // The HTML body cannot be read as JSON, yet the status alone decides, and the third attempt gets
  // the project.
  modrinth.OverrideNext("/v2/project/P", 2, 502, "<html>bad gateway</html>", {{"Content-Type", "text/html"}});
  ASSERT_TRUE(getP());
  EXPECT_EQ(recording.waits, (std::vector<milliseconds>{500ms, 1000ms}));
  EXPECT_TRUE(recording.notices.empty());

  // Without this the three requests of the first half would be added to the count at the end.
  modrinth.ClearRequests();
  // The overrides are used up in the order they were added: 503, 503, then 504. The error names
  // the 504, so it is the last answer that is reported and not the first.
  modrinth.OverrideNext("/v2/project/P", 2, 503, "");
  modrinth.OverrideNext("/v2/project/P", 1, 504, "");
  const Result<DetailedProject> project = getP();
  ASSERT_FALSE(project);
  EXPECT_EQ(project.error().Message(), "modrinth API returned 504 Gateway Timeout");
  EXPECT_EQ(modrinth.RequestsTo("/v2/project/P").size(), 3u);
}

TEST(Retry, AConnectionRefusedIsTriedAgain) {
  int port = 0;
  {
    FakeHttpServer probe;  // a port that is free once it closes
    port = probe.Port();
  }
  // Declared before the client, whose callback refers to it, so that it is still there for as long
  // as the client is.
  std::unique_ptr<FakeModrinth> modrinth;
  RecordingClient recording("http://127.0.0.1:" + std::to_string(port) + "/v2", [&] {
    // The server starts during the first wait; a later wait must not try to take the same port
    // again.
    if (modrinth) return;
    modrinth = std::make_unique<FakeModrinth>(port);
    modrinth->AddProject({.id = "P", .slug = "p", .title = "P"});
  });
  const Result<DetailedProject> project = recording.client->Get({}, "P");
  ASSERT_TRUE(project) << project.error().Message();
  // A single wait shows that the first attempt was refused and the second already reached the new
  // server.
  EXPECT_EQ(recording.waits, std::vector<milliseconds>{500ms});
}

// A request that never reaches the service, because the host name does not
// resolve (".invalid" never does) or the time-out runs out while
// connecting, is tried again as a refused one is; one that times out after
// it was sent is not.
TEST(Retry, OnlyConnectionsThatCannotBeMadeAreTriedAgain) {
  StalledListener stalled;
  FakeModrinth slow;
  slow.AddProject({.id = "P", .slug = "p", .title = "P"});
  // Far longer than the 300 ms time-out below, so the request is sent and the answer comes too
  // late.
  slow.Delay("/v2/project/P", 5s);
  struct Case {
    std::string name;
    std::string baseURL;
    bool couldNotConnect;
    std::vector<milliseconds> waits;
  };
  const Case cases[] = {
      {"a name that does not resolve", "http://lumvex.invalid/v2", true, {500ms, 1000ms}},
      {"connecting past the time-out",
       "http://127.0.0.1:" + std::to_string(stalled.Port()) + "/v2",
       true,
       {500ms, 1000ms}},
      {"an answer past the time-out", slow.BaseURL(), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingClient recording(c.baseURL, {}, 300ms);
    const Result<DetailedProject> project = recording.client->Get({}, "P");
    ASSERT_FALSE(project);
    // A service never reached is named, with what to check, before the
    // transport's words.
    const std::string request = "GET \"" + c.baseURL + "/project/P\": ";
    // In both cases the message names the request. The advice about the network goes in front of
    // it just when no connection was made, as it would mislead for a service that was reached but
    // slow.
    const std::string said = c.couldNotConnect ? "cannot reach the Modrinth API at " + c.baseURL +
                                                     "; check your network or proxy: " + request
                                               : request;
    EXPECT_TRUE(project.error().Message().starts_with(said)) << project.error().Message();
    EXPECT_EQ(http::CouldNotConnect(project.error()), c.couldNotConnect);
    EXPECT_EQ(recording.waits, c.waits);
  }
}

}  // namespace
}  // namespace lumvex::modrinth
