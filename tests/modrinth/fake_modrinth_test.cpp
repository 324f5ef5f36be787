// The fake server's own promises that other tests build on.
#include "support/fake_modrinth.h"

#include "modrinth/client.h"
#include "modrinth/pacer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <thread>

namespace lumvex::testing {
namespace {

TEST(FakeModrinth, ServesStoredFilesWithTheirDigests) {
  FakeModrinth modrinth;
  // The space and the plus sign both have to be percent-encoded, as %20 and %2B, so the expected
  // URL shows that the name is escaped and not just appended. The digests are those of the three
  // bytes "abc".
  FakeFile file = modrinth.AddFile("my mod+1.jar", "abc");
  EXPECT_EQ(file.url, "http://127.0.0.1:" + std::to_string(modrinth.Port()) + "/files/my%20mod%2B1.jar");
  EXPECT_EQ(file.size, 3);
  EXPECT_EQ(file.sha1, "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(file.sha512,
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
            "454d4423643ce80e2a9ac94fa54ca49f");

  // A plain client asks for the escaped path, which shows that the server finds the stored name
  // again from its encoded form.
  httplib::Client http("127.0.0.1", modrinth.Port());
  auto res = http.Get("/files/my%20mod%2B1.jar");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "abc");
  EXPECT_EQ(res->get_header_value("Content-Length"), "3");
  EXPECT_EQ(http.Get("/files/other.jar")->status, 404);
}

TEST(FakeModrinth, MisbehavesOnDemand) {
  FakeModrinth modrinth;
  modrinth.AddFile("a.jar", "0123456789");
  modrinth.Truncate("/files/a.jar", 4);
  modrinth.Override("/v2/project/x", 418, "teapot", {{"Content-Type", "text/plain"}, {"X-Extra", "1"}});
  httplib::Client http("127.0.0.1", modrinth.Port());

  auto truncated = http.Get("/files/a.jar");
  // Either outcome will do. A transfer reported as failed gives an empty result, and the && then
  // stops before the body is read; a result that did arrive must not hold all ten bytes.
  EXPECT_FALSE(truncated && truncated->body == "0123456789");

  auto overridden = http.Get("/v2/project/x");
  ASSERT_TRUE(overridden);
  EXPECT_EQ(overridden->status, 418);
  EXPECT_EQ(overridden->body, "teapot");
  EXPECT_EQ(overridden->get_header_value("Content-Type"), "text/plain");
  EXPECT_EQ(overridden->get_header_value("X-Extra"), "1");
  // An overridden answer goes out without the rate limit header, so a test that overrides one
  // decides for itself whether the client sees such a header.
  EXPECT_FALSE(overridden->has_header("X-Ratelimit-Limit"));

  auto unknown = http.Get("/v2/project/nothing");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  EXPECT_EQ(unknown->body, "");
  // Overridden requests are recorded like others, and the one to the unknown project is not
  // counted under this path.
  EXPECT_EQ(modrinth.RequestsTo("/v2/project/x").size(), 1u);
}

// The added round trip holds back API answers only, and each by itself: answers
// on parallel connections wait together.
TEST(FakeModrinth, DelaysEveryAPIAnswerButNotTheFiles) {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  FakeModrinth modrinth;
  modrinth.AddFile("a.jar", "bytes");
  modrinth.DelayEveryAnswer(milliseconds(300));
  // The steady clock cannot be set back or forward during a measurement, as the wall clock can.
  auto timeOf = [&](const std::function<void()>& requests) {
    const auto start = steady_clock::now();
    requests();
    return steady_clock::now() - start;
  };
  // Each call makes its own client, so the two threads below share no connection.
  auto get = [&](const char* path) { return httplib::Client("127.0.0.1", modrinth.Port()).Get(path)->status; };

  EXPECT_LT(timeOf([&] { EXPECT_EQ(get("/files/a.jar"), 200); }), milliseconds(300));
  EXPECT_GE(timeOf([&] { EXPECT_EQ(get("/v2/project/nothing"), 404); }), milliseconds(300));
  // Two waits of 300 ms that overlap take about 300 ms; one after the other they would take at
  // least 600 ms, which the upper bound below rules out.
  const auto parallel = timeOf([&] {
    std::thread other([&] { EXPECT_EQ(get("/v2/project/a"), 404); });
    EXPECT_EQ(get("/v2/project/b"), 404);
    // Joining inside the timed function makes the measurement cover both requests, and a thread
    // still joinable when destroyed would end the program.
    other.join();
  });
  EXPECT_GE(parallel, milliseconds(300));
  EXPECT_LT(parallel, milliseconds(600));
}

}  // namespace
}  // namespace lumvex::testing

namespace lumvex::modrinth {
namespace {

// The fake limits like the live service, and a paced client stays under it.
TEST(FakeModrinthRateLimit, RefusesTheRequestAfterABurstAndAPacedClientNeverMeetsIt) {
  testing::FakeModrinth fake;
  fake.AddProject({"AANobbMI", "sodium", "Sodium"});
  fake.EnforceRateLimit();
  httplib::Client http("127.0.0.1", fake.Port());
  // The burst passes; time gives a request back every 200 ms while it is sent.
  int passed = 0;
  std::optional<httplib::Response> refused;
  // The bound ends the loop even if no request is refused; `refused` then stays empty and the
  // assertion below it fails.
  while (passed < 2 * Pacer::kServiceBurst) {
    auto answer = http.Get("/v2/project/AANobbMI");
    ASSERT_TRUE(answer);
    if (answer->status != 200) {
      refused = *answer;
      break;
    }
    ++passed;
  }
  EXPECT_GE(passed, Pacer::kServiceBurst);
  ASSERT_TRUE(refused);
  ASSERT_EQ(refused->status, 429);
  EXPECT_EQ(refused->get_header_value("x-ratelimit-remaining"), "0");
  EXPECT_TRUE(
      refused->body.starts_with(R"({"error":"ratelimit_error","description":"rate limit exceeded; retry after )"))
      << refused->body;
  EXPECT_EQ(fake.LimiterRefusals(), 1);
  fake.RefillLimiter();
  // A refill clears the count of refusals and also gives the whole burst back, as the loop below
  // uses it up without meeting a 429.
  EXPECT_EQ(fake.LimiterRefusals(), 0);
  for (int i = 0; i < Pacer::kServiceBurst; ++i) ASSERT_EQ(http.Get("/v2/project/AANobbMI")->status, 200) << i;
  EXPECT_EQ(fake.LimiterRefusals(), 0);

  // A second server starts with a full limiter and an empty list of requests, so the total at the
  // end counts the paced client's alone.
  testing::FakeModrinth limited;
  limited.AddProject({"AANobbMI", "sodium", "Sodium"});
  limited.EnforceRateLimit();
  Client paced = NewClient({.baseURL = limited.BaseURL(), .contactEmail = "dev@example.com", .pace = true}).value();
  // Five requests more than the service's burst, so the client has to pass the point at which an
  // unpaced one can be refused.
  for (int i = 0; i < Pacer::kServiceBurst + 5; ++i) ASSERT_TRUE(paced.Get({}, "AANobbMI")) << i;
  for (const auto& request : limited.Requests()) EXPECT_EQ(request.path, "/v2/project/AANobbMI");
  EXPECT_EQ(limited.Requests().size(), Pacer::kServiceBurst + 5u);  // no 429, so nothing sent twice
}

}  // namespace
}  // namespace lumvex::modrinth
