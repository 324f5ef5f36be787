/*
 * Runs the transport against local servers and checks how requests share connections and threads,
 * and how they end. Start() returns a future and Perform() waits for the answer; both feed the
 * body to a Receiver passed by reference, which must live until the answer is in. Servers that
 * hold their answers back fix the order of events, so most tests wait for a request to arrive
 * before they stop it or let it go. Failures of one request must come back as that request's own
 * error and leave the transport usable.
 */
#include "http/transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "support/fake_http_server.h"

namespace lumvex::http {
namespace {

using ::testing::Le;
using ::testing::SizeIs;
using ::testing::StartsWith;

// Appends each chunk, since a body may arrive in several. The tests read `body` only after the
// request's result is in, so it needs no lock.
class CollectingReceiver final : public Receiver {
 public:
  Result<bool> Begin(const Response&) override { return true; }
  Result<void> Write(std::string_view chunk) override {
    body += chunk;
    return {};
  }
  std::string body;
};

std::shared_ptr<Transport> newTransport() { return Transport::Create().value(); }

// Answers every request after `hold`, counting how many are answered at once
// and from how many client ports they come.
struct SlowServer {
  explicit SlowServer(std::chrono::milliseconds hold) {
    // The handler keeps a pointer to this object, so the server must stay where it was built; its
    // mutex and atomics already rule out copying and moving.
    http.Server().Get("/slow", [this, hold](const httplib::Request& req, httplib::Response& res) {
      const int now = ++inFlight;
      int seen = mostAtOnce.load();
      // Stores a new maximum unless another thread has stored one at least as high; a failed
      // exchange reloads `seen`.
      while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(hold);
      {
        // The lock covers only the insertion. Held during the sleep, it would make the answers
        // take turns.
        std::lock_guard lock(mutex);
        ports.insert(req.remote_port);
      }
      // Comes before the answer is handed over, so that a request following on the same connection
      // is never counted together with this one.
      --inFlight;
      res.set_content("ok", "text/plain");
    });
  }
  testing::FakeHttpServer http;
  std::atomic<int> inFlight{0};
  std::atomic<int> mostAtOnce{0};
  std::mutex mutex;
  std::set<int> ports;
};

TEST(Transport, RequestsRunSideBySideOnAtMostSixConnectionsPerHost) {
  // Fourteen requests on six connections need at least three rounds (6, 6 and 2), so connections
  // have to be both shared and reused.
  SlowServer server(std::chrono::milliseconds(150));
  auto transport = newTransport();
  constexpr int kRequests = 14;
  // Sized up front, because the transport holds references to the elements while requests run and
  // growth would move them.
  std::vector<CollectingReceiver> receivers(kRequests);
  std::vector<std::future<Result<Response>>> answers;
  for (auto& receiver : receivers) {
    answers.push_back(transport->Start({}, Request{.url = server.http.BaseURL() + "/slow"}, receiver));
  }
  for (auto& answer : answers) {
    const Result<Response> response = answer.get();
    ASSERT_TRUE(response) << response.error().Message();
    EXPECT_EQ(response->status, 200);
  }
  for (const auto& receiver : receivers) EXPECT_EQ(receiver.body, "ok");
  // Only some overlap is demanded, since how much there is depends on scheduling. The upper bound
  // below is strict.
  EXPECT_GT(server.mostAtOnce.load(), 1);
  EXPECT_LE(server.mostAtOnce.load(), Transport::kMaxHostConnections);
  // Counts the distinct client ports of the whole run, so closing a connection and opening a new
  // one for each request would show up here even if no more than six were open at once.
  EXPECT_THAT(server.ports, SizeIs(Le(Transport::kMaxHostConnections)));
  EXPECT_LE(transport->Connections(), Transport::kMaxHostConnections);
}

TEST(Transport, StopCancelsEveryRequestInFlight) {
  testing::FakeHttpServer server;
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::atomic<int> arrived{0};
  server.Server().Get("/held", [&](const httplib::Request&, httplib::Response& res) {
    ++arrived;
    std::unique_lock lock(mutex);
    // No answer can arrive before the release, so a request that ends earlier was ended by the
    // stop.
    released.wait(lock, [&] { return release; });
    res.set_content("late", "text/plain");
  });
  auto transport = newTransport();
  std::stop_source stop;
  std::vector<CollectingReceiver> receivers(3);
  std::vector<std::future<Result<Response>>> answers;
  for (auto& receiver : receivers) {
    answers.push_back(transport->Start(stop.get_token(), Request{.url = server.BaseURL() + "/held"}, receiver));
  }
  while (arrived.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // All three requests have reached the server by now, so the stop meets requests in flight and
  // not ones still waiting to be sent.
  stop.request_stop();
  for (auto& answer : answers) {
    // The bounded wait turns a request that ignores the stop into a failed assertion, where get()
    // would block.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const Result<Response> response = answer.get();
    ASSERT_FALSE(response);
    EXPECT_TRUE(response.error().Is(std::errc::operation_canceled)) << response.error().Message();
  }
  {
    // The handlers still wait on this test's locals, so they are let go before the test returns.
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
}

TEST(Transport, OnlyTheRequestsOwnHeadersAndTimeOut) {
  testing::FakeHttpServer server;
  server.Server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    res.set_content("ok", "text/plain");
  });
  server.Server().Get("/plain",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  auto transport = newTransport();
  CollectingReceiver withHeaders;
  // The server takes 300 ms to answer and the request allows 50, so the timeout always comes
  // first.
  const Request timed{.url = server.BaseURL() + "/slow",
                      .headers = {{"User-Agent", "agent"}},
                      .timeout = std::chrono::milliseconds(50)};
  const Result<Response> late = transport->Perform({}, timed, withHeaders);
  ASSERT_FALSE(late);
  // Only the prefix with method and URL is fixed; the reason that follows is left open.
  EXPECT_THAT(late.error().Message(), StartsWith("GET \"" + server.BaseURL() + "/slow\": "));

  CollectingReceiver plain;
  ASSERT_TRUE(transport->Perform({}, Request{.url = server.BaseURL() + "/plain"}, plain));
  const auto requests = server.Requests();
  ASSERT_THAT(requests, SizeIs(2));
  EXPECT_EQ(requests[0].headers.find("User-Agent")->second, "agent");
  // The first request's header must not carry over to the next request on the same transport.
  EXPECT_EQ(requests[1].headers.count("User-Agent"), 0u);
  EXPECT_EQ(requests[1].headers.count("Accept-Encoding"), 0u);
}

// Notes the thread each body chunk arrives on.
class ThreadNotingReceiver final : public Receiver {
 public:
  Result<bool> Begin(const Response&) override { return true; }
  Result<void> Write(std::string_view) override {
    // Chunks may arrive on the transport's own thread while the test reads the set from another,
    // so both sides take the lock.
    std::lock_guard lock(mutex);
    threads.insert(std::this_thread::get_id());
    return {};
  }
  std::set<std::thread::id> Threads() {
    std::lock_guard lock(mutex);
    return threads;
  }

 private:
  std::mutex mutex;
  std::set<std::thread::id> threads;
};

// A server whose /held answers wait until Release().
struct HoldingServer {
  HoldingServer() {
    http.Server().Get("/held", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex);
      ++arrived;
      changed.notify_all();
      // One condition variable serves both arrivals and the release, so every change uses
      // notify_all() and each waiter tests its own predicate again after waking.
      changed.wait(lock, [&] { return released; });
      res.set_content("held", "text/plain");
    });
  }
  // Runs before the members are destroyed, so handlers still waiting can finish even when a failed
  // assertion leaves the test early.
  ~HoldingServer() { Release(); }
  void AwaitArrivals(int count) {
    std::unique_lock lock(mutex);
    // Arrivals are only ever added up, so a request that came before this call counts as well.
    changed.wait(lock, [&] { return arrived >= count; });
  }
  void Release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  std::string URL() const { return http.BaseURL() + "/held"; }

  testing::FakeHttpServer http;
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;
  bool released = false;
};

// A Perform() with the transport to itself runs on the caller's thread; a
// request started meanwhile from elsewhere is driven along and, once the
// caller has its answer, finished by the transport's own thread.
TEST(Transport, APerformAloneRunsOnTheCallersThreadAndHandsOverWhatJoinedIt) {
  HoldingServer held;
  std::promise<void> slowArrived;
  held.http.Server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    slowArrived.set_value();
    // The /slow answer waits until /held has arrived. That guarantees the second request joins
    // while the caller is still driving the first.
    held.AwaitArrivals(1);
    res.set_content("slow", "text/plain");
  });
  auto transport = newTransport();
  ThreadNotingReceiver callers, joined;
  std::future<Result<Response>> later;
  std::thread starter([&] {
    slowArrived.get_future().wait();
    // Written on the starter thread; the test reads `later` only after join(), which orders the
    // two.
    later = transport->Start({}, Request{.url = held.URL()}, joined);
  });
  const Result<Response> first = transport->Perform({}, Request{.url = held.http.BaseURL() + "/slow"}, callers);
  starter.join();
  ASSERT_TRUE(first) << first.error().Message();
  // Exactly one thread, and it is the caller's: no chunk of this body was delivered by the
  // transport's own thread.
  EXPECT_THAT(callers.Threads(), ::testing::ElementsAre(std::this_thread::get_id()));

  // Released only now, with the caller's answer in hand, so the body of /held has to be delivered
  // by another thread.
  held.Release();
  ASSERT_EQ(later.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  const Result<Response> second = later.get();
  ASSERT_TRUE(second) << second.error().Message();
  EXPECT_EQ(second->status, 200);
  EXPECT_THAT(joined.Threads(), SizeIs(1));
  EXPECT_FALSE(joined.Threads().contains(std::this_thread::get_id()));
}

// The calling thread is busy driving the transfer, so the stop comes from a second thread and has
// to wake it. The server holds its answer, which leaves the stop as the only way for Perform() to
// end.
TEST(Transport, AStopEndsAPerformThatDrivesItself) {
  HoldingServer held;
  auto transport = newTransport();
  std::stop_source stop;
  std::thread stopper([&] {
    held.AwaitArrivals(1);
    stop.request_stop();
  });
  CollectingReceiver receiver;
  const Result<Response> canceled = transport->Perform(stop.get_token(), Request{.url = held.URL()}, receiver);
  stopper.join();
  ASSERT_FALSE(canceled);
  EXPECT_TRUE(canceled.error().Is(std::errc::operation_canceled)) << canceled.error().Message();
}

// A receiver that throws where it takes the answer.
class ThrowingReceiver final : public Receiver {
 public:
  explicit ThrowingReceiver(bool inBegin) : inBegin_(inBegin) {}
  Result<bool> Begin(const Response&) override {
    // A bad_alloc is reported with the fixed text "out of memory", while other exceptions keep
    // their what() text; the two cases below cover one of each.
    if (inBegin_) throw std::bad_alloc();
    return true;
  }
  Result<void> Write(std::string_view) override { throw std::runtime_error("receiver broke"); }

 private:
  bool inBegin_;
};

// An exception may not cross libcurl's callbacks: it ends its own request
// as that request's error, and the transport goes on serving others.
TEST(Transport, AnExceptionInAReceiverIsThatRequestsError) {
  testing::FakeHttpServer server;
  server.Server().Get("/body", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(100 * 1024, 'x'), "application/octet-stream");
  });
  auto transport = newTransport();
  for (const auto& [inBegin, message] : {std::pair{true, "out of memory"}, std::pair{false, "receiver broke"}}) {
    ThrowingReceiver throwing(inBegin);
    const Result<Response> failed = transport->Perform({}, Request{.url = server.BaseURL() + "/body"}, throwing);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().Message(), message);
  }
  // The same transport is used after both failures, and the full 102400 bytes must arrive.
  CollectingReceiver collecting;
  ASSERT_TRUE(transport->Perform({}, Request{.url = server.BaseURL() + "/body"}, collecting));
  EXPECT_EQ(collecting.body.size(), 100u * 1024);
}

// Every address a redirect leads to passes the request's own check before
// anything is sent there; one it refuses ends the exchange with its reason.
TEST(Transport, ARedirectGoesOnlyWhereTheRequestsCheckLetsIt) {
  testing::FakeHttpServer elsewhere;
  elsewhere.Server().Get("/x",
                         [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
  testing::FakeHttpServer first;
  first.Server().Get(
      "/hop", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(elsewhere.BaseURL() + "/x"); });
  auto transport = newTransport();
  std::vector<std::string> checked;
  const auto check = [&](bool allow) {
    // `allow` is captured by value because it is a parameter that ends when check() returns, while
    // the callback runs later, during the exchange.
    return [&checked, allow](std::string_view url) -> Result<void> {
      checked.emplace_back(url);
      if (!allow) return Fail("not there");
      return {};
    };
  };

  CollectingReceiver refused;
  const std::string url = first.BaseURL() + "/hop";
  const auto failed = transport->Perform({}, Request{.url = url, .checkRedirect = check(false)}, refused);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Message(), "GET \"" + url + "\": redirect refused: not there");
  // The refusal comes before anything is sent, so the second server has seen no request at all.
  EXPECT_TRUE(elsewhere.Requests().empty());

  CollectingReceiver followed;
  ASSERT_TRUE(transport->Perform({}, Request{.url = url, .checkRedirect = check(true)}, followed));
  EXPECT_EQ(followed.body, "x");
  // One entry for each Perform(): the check sees the redirect's target but not the address the
  // request began with.
  EXPECT_EQ(checked, (std::vector<std::string>{elsewhere.BaseURL() + "/x", elsewhere.BaseURL() + "/x"}));
}

}  // namespace
}  // namespace lumvex::http
