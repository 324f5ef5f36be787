/*
 * Checks how the rate limit headers of an answer end up in a client's limiter state. The tests
 * build an answer by hand, pass it with a client to fillRateLimiter and read the result from
 * client.Limiter(); nothing is sent. Limit is stored before Remaining is parsed, and a refused
 * value ends the reading, so what was stored before it stays and what comes after it is untouched.
 */
#include "modrinth/rate_limiter.h"

#include <gtest/gtest.h>

#include "modrinth/client.h"
#include "modrinth/http_exchange.h"

namespace lumvex::modrinth {
namespace {

Client newClient() {
  Result<Client> client = NewClient({.baseURL = "http://127.0.0.1:1/v2", .contactEmail = "dev@example.com"});
  if (!client) throw std::runtime_error(client.error().Message());
  return std::move(*client);
}

// Takes a list of pairs and not a map, so that a test can repeat a name and fix the order of its
// values.
HttpResponse responseWith(std::vector<std::pair<std::string, std::string>> headers) {
  HttpResponse response;
  response.status = 200;
  for (const auto& [name, value] : headers) response.headers.Add(name, value);
  return response;
}

TEST(RateLimiter, StartsWithRemain300) {
  Client client = newClient();
  EXPECT_EQ(client.Limiter().Limit, 0);
  EXPECT_EQ(client.Limiter().Remain, 300);
  EXPECT_EQ(client.Limiter().Reset, 0);
  ASSERT_TRUE(fillRateLimiter(client, responseWith({})));
  EXPECT_EQ(client.Limiter().Remain, 300);
}

TEST(RateLimiter, RemainingHeaderValues) {
  struct Case {
    std::string value;
    int wantRemain;     // when accepted
    std::string error;  // when refused
  };
  // The largest accepted value is 65535, the top of an unsigned 16-bit number. Leading zeros are
  // fine, a sign or separator is not, and an empty value counts as no header, which leaves the
  // starting 300.
  const std::vector<Case> cases = {
      {"65535", 65535, ""},
      {"007", 7, ""},
      {"0", 0, ""},
      {"", 300, ""},
      {"65536", 0, "invalid X-Ratelimit-Remaining header \"65536\": value out of range"},
      {"99999999999999999999999", 0,
       "invalid X-Ratelimit-Remaining header \"99999999999999999999999\": value out of range"},
      {"-1", 0, "invalid X-Ratelimit-Remaining header \"-1\": invalid syntax"},
      {"+5", 0, "invalid X-Ratelimit-Remaining header \"+5\": invalid syntax"},
      {"5 0", 0, "invalid X-Ratelimit-Remaining header \"5 0\": invalid syntax"},
      {"1,000", 0, "invalid X-Ratelimit-Remaining header \"1,000\": invalid syntax"},
  };
  for (const Case& c : cases) {
    Client client = newClient();
    Result<void> result = fillRateLimiter(client, responseWith({{"X-Ratelimit-Remaining", c.value}}));
    if (c.error.empty()) {
      ASSERT_TRUE(result) << c.value << ": " << result.error().Message();
      EXPECT_EQ(client.Limiter().Remain, c.wantRemain) << c.value;
    } else {
      ASSERT_FALSE(result) << c.value;
      EXPECT_EQ(result.error().Message(), c.error);
      ASSERT_NE(result.error().Cause(), nullptr);  // the parse error stays reachable
      EXPECT_EQ(client.Limiter().Remain, 300);
    }
  }
}

TEST(RateLimiter, StopsAtTheFirstBadHeader) {
  Client client = newClient();
  // Reset starts at 9 to tell a field left alone from both the default 0 and the 5 in the header.
  client.RecordLimiter(RateLimiter{.Reset = 9});
  Result<void> result = fillRateLimiter(
      client, responseWith({{"X-Ratelimit-Limit", "100"}, {"X-Ratelimit-Remaining", "x"}, {"X-Ratelimit-Reset", "5"}}));
  ASSERT_FALSE(result);
  EXPECT_EQ(client.Limiter().Limit, 100);
  EXPECT_EQ(client.Limiter().Remain, 300);
  EXPECT_EQ(client.Limiter().Reset, 9);
}

TEST(RateLimiter, NamesIgnoreCaseAndTheFirstValueCounts) {
  Client client = newClient();
  // The second limit would fail to parse if it were looked at, so success shows that it is passed
  // over.
  ASSERT_TRUE(fillRateLimiter(
      client, responseWith({{"x-ratelimit-limit", "10"}, {"X-RATELIMIT-LIMIT", "bad"}, {"x-RateLimit-Reset", "42"}})));
  EXPECT_EQ(client.Limiter().Limit, 10);
  EXPECT_EQ(client.Limiter().Reset, 42);
}

}  // namespace
}  // namespace lumvex::modrinth
