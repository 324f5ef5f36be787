/*
 * Follows single exchanges from the request to the decoded value: status classes, error bodies,
 * rate-limit headers, JSON decoding, size and time limits, cancellation, redirects and connection
 * reuse. Most tests set one path's answer on FakeModrinth with Override or Delay before calling
 * the client. Those that need their own handlers register them on FakeHttpServer and add /v2 to
 * its base URL themselves, while FakeModrinth's base URL already ends in it. newClient connects a
 * client to either, and messageOf turns a result into one string, so that success and failure fit
 * the same table column.
 */
#include "modrinth/pipeline.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "support/fake_http_server.h"
#include "support/fake_modrinth.h"

namespace lumvex::modrinth {
namespace {

using lumvex::testing::FakeHttpServer;
using lumvex::testing::FakeModrinth;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// SendsTheFixedHeaders spells this address out inside the expected User-Agent, so the two must
// change together.
constexpr char kContact[] = "dev@example.com";

// Throws when the client can't be built, which GoogleTest reports as a failure of the running
// test. The default timeout is long enough not to matter; tests about waiting pass a shorter one.
Client newClient(const std::string& baseURL, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
  Result<Client> client = NewClient({.baseURL = baseURL, .contactEmail = kContact, .timeout = timeout});
  if (!client) throw std::runtime_error(client.error().Message());
  return std::move(*client);
}

// The "ok: " prefix keeps a version's ID from being mistaken for an error message. A version
// without an ID gives just "ok: ".
std::string messageOf(const Result<Version>& result) { return result ? "ok: " + result->ID : result.error().Message(); }

TEST(Do, StatusClasses) {
  struct Case {
    int status;
    std::string want;
  };
  // Valid both as a version, through "id", and as a service error, through "error" and
  // "description", so the status alone decides how it is read.
  const std::string apiBody = R"({"error":"e","description":"d","id":"v"})";
  // 200 and 299 are the edges of the success range; 300 is the first status treated as an error.
  const std::vector<Case> cases = {
      {200, "ok: v"},
      {299, "ok: v"},
      {300, "modrinth API: e: d"},
      {404, "modrinth API: e: d"},
      {500, "modrinth API: e: d"},
  };
  for (const Case& c : cases) {
    FakeModrinth modrinth;
    modrinth.Override("/v2/version/v", c.status, apiBody);
    Client client = newClient(modrinth.BaseURL());
    Result<Version> version = client.GetVersion({}, "v");
    EXPECT_EQ(messageOf(version), c.want) << c.status;
    if (!version) {
      EXPECT_EQ(version.error().HttpStatus(), c.status);
    }
  }
}

TEST(Do, StatusesWithoutBody) {
  FakeModrinth modrinth;
  Client client = newClient(modrinth.BaseURL());
  // 204 is a success: the rate-limit headers count, and then there is no value to decode.
  modrinth.Override("/v2/version/v", 204, "", {{"X-Ratelimit-Limit", "7"}});
  EXPECT_EQ(messageOf(client.GetVersion({}, "v")), "invalid JSON response: unexpected end of input");
  EXPECT_EQ(client.Limiter().Limit, 7);

  // 304 lies outside the success range, so its header value 8 is ignored and the limit keeps the 7
  // from the 204 before it.
  modrinth.Override("/v2/version/v", 304, "", {{"X-Ratelimit-Limit", "8"}});
  EXPECT_EQ(messageOf(client.GetVersion({}, "v")), "modrinth API returned 304 Not Modified");
  EXPECT_EQ(client.Limiter().Limit, 7);
}

TEST(Do, InterimStatusIsNotASuccess) {
  // A 1xx status line is not a final answer; the exchange must not end in success.
  FakeHttpServer server;
  server.Server().Get("/v2/version/v", [](const httplib::Request&, httplib::Response& res) {
    res.status = 199;
    res.set_content(R"({"id":"v"})", "application/json");
  });
  // After an interim status a client may go on waiting for the final one, so a short timeout
  // bounds the test.
  Client client = newClient(server.BaseURL() + "/v2", std::chrono::seconds(2));
  Result<Version> version = client.GetVersion({}, "v");
  ASSERT_FALSE(version);
  // No final answer arrived, so the error has no status to report.
  EXPECT_FALSE(version.error().HttpStatus().has_value());
}

TEST(Do, ErrorBodies) {
  struct Case {
    int status;
    std::string body;
    httplib::Headers headers;
    std::string want;
    bool apiError;
  };
  // A JSON object with fitting members counts as a service error, even "{}", whose empty fields
  // give "modrinth API: : ". An empty body, HTML, an array or a member of the wrong type falls
  // back to the status and its reason phrase, and the caller is not told of a decoding failure.
  const std::vector<Case> cases = {
      {404,
       R"({"error":"not_found","description":"the requested project was not found"})",
       {},
       "modrinth API: not_found: the requested project was not found",
       true},
      {404, "{}", {}, "modrinth API: : ", true},
      {404, "", {}, "modrinth API returned 404 Not Found", false},
      {503,
       "<html><body>down</body></html>",
       {{"Content-Type", "text/html"}},
       "modrinth API returned 503 Service Unavailable",
       false},
      {400, "[1,2]", {}, "modrinth API returned 400 Bad Request", false},
      {429, R"({"error":7})", {}, "modrinth API returned 429 Too Many Requests", false},
  };
  for (const Case& c : cases) {
    FakeModrinth modrinth;
    modrinth.Override("/v2/project/p", c.status, c.body, c.headers);
    Client client = newClient(modrinth.BaseURL());
    Result<DetailedProject> project = client.Get({}, "p");
    ASSERT_FALSE(project) << c.body;
    // Callers wrap; the status and the service's error stay reachable.
    Error wrapped = Error::Wrap("resolve \"p\"", project.error());
    EXPECT_EQ(wrapped.Message(), "resolve \"p\": " + c.want);
    EXPECT_EQ(wrapped.HttpStatus(), c.status) << c.body;
    EXPECT_EQ(wrapped.FindApiError() != nullptr, c.apiError) << c.body;
    if (c.apiError) {
      // The bodies above carry no status, so this value must come from the response itself.
      EXPECT_EQ(wrapped.FindApiError()->statusCode, c.status);
    }
  }
}

TEST(Do, ErrorStatusLeavesRateLimitAlone) {
  FakeModrinth modrinth;
  modrinth.Override("/v2/project/p", 404, "", {{"X-Ratelimit-Remaining", "5"}});
  Client client = newClient(modrinth.BaseURL());
  ASSERT_FALSE(client.Get({}, "p"));
  // Still the starting value: the 5 sent with the 404 was not taken over.
  EXPECT_EQ(client.Limiter().Remain, 300);
}

TEST(Do, BadRateLimitHeaderFailsBeforeDecoding) {
  FakeModrinth modrinth;
  // Both the header and the body are bad. Getting the header's error shows that the headers are
  // read before the body is decoded. 65536 is one more than the largest value accepted.
  modrinth.Override("/v2/version/v", 200, "not json",
                    {{"X-Ratelimit-Limit", "100"}, {"X-Ratelimit-Remaining", "65536"}});
  Client client = newClient(modrinth.BaseURL());
  EXPECT_EQ(messageOf(client.GetVersion({}, "v")),
            "invalid X-Ratelimit-Remaining header \"65536\": value out of range");
  // The limit was stored before the bad header was reached and is not rolled back.
  EXPECT_EQ(client.Limiter().Limit, 100);
  EXPECT_EQ(client.Limiter().Remain, 300);
}

TEST(Do, SendsTheFixedHeaders) {
  FakeModrinth modrinth;
  modrinth.Override("/v2/version/v", 200, R"({"id":"v"})");
  Client client = newClient(modrinth.BaseURL());
  ASSERT_TRUE(client.GetVersion({}, "v"));
  auto requests = modrinth.RequestsTo("/v2/version/v");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // Exactly one, so a default header of the HTTP library was not sent beside the client's own.
  EXPECT_EQ(requests[0].headers.count("User-Agent"), 1u);
  EXPECT_EQ(requests[0].headers.find("User-Agent")->second, "Quellnaut/lumvex/1.0.0 (dev@example.com)");
  EXPECT_EQ(requests[0].headers.count("Accept"), 1u);
  EXPECT_EQ(requests[0].headers.find("Accept")->second, "application/json; utf-8");
  // A request without a body doesn't announce a content type.
  EXPECT_EQ(requests[0].headers.count("Content-Type"), 0u);
}

TEST(Do, SendsABodyAsCompactJSON) {
  FakeHttpServer server;
  // Filled in by the server's handler and read only after Do has returned, when the handler is
  // done with them.
  std::string seenBody, seenType;
  server.Server().Post("/v2/thing", [&](const httplib::Request& req, httplib::Response& res) {
    seenBody = req.body;
    seenType = req.get_header_value("Content-Type");
    res.set_content(R"({"id":"made"})", "application/json");
  });
  Client client = newClient(server.BaseURL() + "/v2");
  // Calls Do directly with a hand-made request; the template argument names the type that the
  // answer is decoded into.
  Request<Version> request;
  request.method = "POST";
  request.path = "thing";
  request.body = boost::json::object{{"a", 1}, {"b", boost::json::array{"x"}}};
  Result<Version> made = Do(client, {}, request);
  EXPECT_EQ(messageOf(made), "ok: made");
  EXPECT_EQ(seenBody, R"({"a":1,"b":["x"]})");
  EXPECT_EQ(seenType, "application/json");

  // A method name can't contain a space. The request is refused before it is sent, so the server's
  // count stays at 1.
  request.method = "G ET";
  EXPECT_EQ(messageOf(Do(client, {}, request)), "invalid method \"G ET\"");
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(Do, DecodesOneValueFromTheBody) {
  struct Case {
    std::string body;
    std::string want;
  };
  // 500 arrays inside the object stay under the limit of 512 levels, while the 600 below exceed
  // it. The odd value of requested_status doesn't stop the version from decoding.
  std::string deepButAllowed =
      R"({"id":"deep","requested_status":)" + std::string(500, '[') + std::string(500, ']') + "}";
  std::string tooDeep = R"({"id":"deep","requested_status":)" + std::string(600, '[') + std::string(600, ']') + "}";
  // Only the first JSON value is read, so whatever follows it is ignored, even a second object.
  // "null" gives a version with empty fields. Invalid UTF-8 is a syntax error, and a value of the
  // wrong type is reported with its path, here files[0].size.
  const std::vector<Case> cases = {
      {R"({"id":"v"} trailing {garbage)", "ok: v"},
      {R"({"id":"v"}{"id":"w"})", "ok: v"},
      {"null", "ok: "},
      {"", "invalid JSON response: unexpected end of input"},
      {R"({"id":"v")", "invalid JSON response: unexpected end of input"},
      {"<html></html>", "invalid JSON response: syntax error"},
      {"{\"id\":\"\xff\"}", "invalid JSON response: syntax error"},
      {deepButAllowed, "ok: deep"},
      {tooDeep, "invalid JSON response: nested deeper than 512 levels"},
      {R"({"id":"v","files":[{"size":1.5}]})", "cannot decode member files[0].size: 1.5 is not an integer"},
  };
  FakeModrinth modrinth;
  Client client = newClient(modrinth.BaseURL());
  for (const Case& c : cases) {
    // Replaces the answer for the same path, so one server and one client serve the whole table.
    modrinth.Override("/v2/version/v", 200, c.body);
    // Cut short because the nested bodies run to over a thousand characters.
    EXPECT_EQ(messageOf(client.GetVersion({}, "v")), c.want) << c.body.substr(0, 40);
  }
}

TEST(Do, RefusesAnOversizedBody) {
  FakeHttpServer server;
  constexpr std::size_t kChunk = 1 << 20;
  server.Server().Get("/v2/version/v", [&](const httplib::Request&, httplib::Response& res) {
    // An endless JSON string, sent without Content-Length.
    res.set_chunked_content_provider(
        "application/json", [sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
          static const std::string filler(kChunk, 'x');
          // The opening quote makes the body an unfinished string instead of a syntax error. With
          // it, 64 chunks of 1 MiB are already one byte over the 64 MiB limit.
          if (sent == 0) sink.write("\"", 1);
          sent += kChunk;
          // Gives up after 80 MiB, so the test still ends if the client fails to stop reading.
          return sent <= (std::size_t{80} << 20) && sink.write(filler.data(), filler.size());
        });
  });
  Client client = newClient(server.BaseURL() + "/v2");
  Result<Version> version = client.GetVersion({}, "v");
  ASSERT_FALSE(version);
  EXPECT_EQ(version.error().Message(),
            "GET \"" + server.BaseURL() + "/v2/version/v\": response body larger than 64 MiB");
}

TEST(Do, TimesOut) {
  FakeModrinth modrinth;
  modrinth.Delay("/v2/version/v", std::chrono::seconds(10));
  Client client = newClient(modrinth.BaseURL(), std::chrono::milliseconds(300));
  Result<Version> version = client.GetVersion({}, "v");
  ASSERT_FALSE(version);
  // Only the start is compared, since libcurl goes on with the measured time, which varies.
  EXPECT_THAT(version.error().Message(),
              StartsWith("GET \"" + modrinth.BaseURL() + "/version/v\": Operation timed out after"));
}

TEST(Do, CancellationAbortsTheExchange) {
  FakeModrinth modrinth;
  modrinth.Delay("/v2/version/v", std::chrono::seconds(10));
  Client client = newClient(modrinth.BaseURL());
  std::stop_source stop;
  // Waits 200 ms so that the request is under way when the stop comes, long before the delayed
  // answer. The thread uses stop by reference, so stop has to be declared first and outlive it.
  std::jthread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
  });
  Result<Version> version = client.GetVersion(stop.get_token(), "v");
  ASSERT_FALSE(version);
  EXPECT_TRUE(version.error().Is(std::errc::operation_canceled));
  EXPECT_EQ(version.error().Message(), "GET \"" + modrinth.BaseURL() + "/version/v\": Operation canceled");
  // The request did reach the server, and it was not tried again after the stop.
  EXPECT_EQ(modrinth.RequestsTo("/v2/version/v").size(), 1u);

  // Cancelled before the call: nothing is sent.
  ASSERT_FALSE(client.GetVersion(stop.get_token(), "w"));
  EXPECT_TRUE(modrinth.RequestsTo("/v2/version/w").empty());
}

TEST(Do, FollowsRedirectsOnlyToHttp) {
  FakeHttpServer server;
  // httplib closes a connection after a set number of requests; a high number keeps that from
  // interfering with the redirect loop.
  server.Server().set_keep_alive_max_count(1000);
  auto redirect = [&](const std::string& from, const std::string& to) {
    // The target is captured by value because the handler runs after redirect has returned.
    server.Server().Get(from, [to](const httplib::Request&, httplib::Response& res) { res.set_redirect(to); });
  };
  redirect("/v2/version/moved", "/v2/version/target");
  redirect("/v2/version/ftp", "ftp://127.0.0.1/version");
  redirect("/v2/version/file", "file:///etc/passwd");
  // Redirects to itself, so only the client's limit of 10 ends it.
  redirect("/v2/version/loop", "/v2/version/loop");
  server.Server().Get("/v2/version/target", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"id":"target"})", "application/json");
  });
  Client client = newClient(server.BaseURL() + "/v2");
  EXPECT_EQ(messageOf(client.GetVersion({}, "moved")), "ok: target");
  EXPECT_THAT(messageOf(client.GetVersion({}, "ftp")), HasSubstr("Protocol \"ftp\" not supported"));
  EXPECT_THAT(messageOf(client.GetVersion({}, "file")), HasSubstr("Protocol \"file\" not supported"));
  EXPECT_THAT(messageOf(client.GetVersion({}, "loop")), HasSubstr("Maximum (10) redirects followed"));
}

TEST(Client, KeepsOneConnectionForManyCalls) {
  FakeModrinth modrinth;
  modrinth.AddProject({"P1", "one", "One"});
  modrinth.AddVersion("P1", {"v1", "1.0", {"1.20.1"}, {"fabric"}});
  Client client = newClient(modrinth.BaseURL());
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(client.Get({}, "P1"));
    ASSERT_TRUE(client.GetVersions({}, "P1"));
    ASSERT_TRUE(client.GetVersion({}, "v1"));
    ASSERT_TRUE(client.Search({}, {.Query = "one"}));
    ASSERT_FALSE(client.GetFileByHash({}, "00"));  // a 404 keeps the connection too
  }
  // Five rounds of five calls, none of which needs a second request.
  EXPECT_EQ(modrinth.Requests().size(), 25u);
  EXPECT_EQ(client.Connections(), 1);
}

}  // namespace
}  // namespace lumvex::modrinth
