// Cost of one small API call on loopback: the client against a bare, reused
// libcurl handle sending the same GET to the same server.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <thread>

#include "modrinth/client.h"

namespace lumvex::modrinth {
namespace {

// The adjacent raw literals join into one string, so a line added here must keep the commas
// between fields intact.
constexpr char kProjectJSON[] =
    R"({"id":"AANobbMI","slug":"sodium","title":"Sodium","description":"A rendering engine","project_type":"mod",)"
    R"("client_side":"required","server_side":"unsupported","team":"4reLOAKe","published":"2021-01-03T00:53:34.185936Z",)"
    R"("updated":"2024-01-01T00:00:00Z","approved":"2021-01-03T00:53:34.185936Z","status":"approved",)"
    R"("license":{"id":"LGPL-3.0-only","name":"GNU Lesser General Public License v3.0 only","url":null},)"
    R"("downloads":35000000,"followers":20000,"categories":["optimization"],"loaders":["fabric","quilt"],)"
    R"("game_versions":["1.20.1","1.20.2"],"versions":["a","b","c"],"gallery":[],"donation_urls":[],"color":8703084})";

// One loopback server for the whole run. Nagle is off so that the server's
// separate header and body writes do not wait for delayed acknowledgements.
class LoopbackServer {
 public:
  // Returns only once the server is running, so a caller can send requests as soon as it has the
  // object.
  LoopbackServer() {
    server_.set_tcp_nodelay(true);
    // The server closes a connection after this many requests; the high limit keeps reconnects out
    // of the timings.
    server_.set_keep_alive_max_count(100'000'000);
    server_.Get("/v2/project/sodium", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Ratelimit-Limit", "300");
      res.set_header("X-Ratelimit-Remaining", "299");
      res.set_header("X-Ratelimit-Reset", "60");
      res.set_content(kProjectJSON, "application/json");
    });
    // Binding comes before the thread starts, so the port the system picked is already stored when
    // BaseURL needs it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // stop() makes the listening call return, and only then can join() finish. The other way round
  // would wait forever.
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  // Ends in /v2 because the route above is registered with that prefix; callers add
  // /project/sodium.
  std::string BaseURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v2"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Starts the server on first use and stops it at program exit, so both benchmarks share one
// server.
LoopbackServer& server() {
  static LoopbackServer instance;
  return instance;
}

// The client is made once, outside the loop, so its set-up is not timed. Each iteration includes
// turning the answer into a DetailedProject, which the bare handle does not do.
void BM_ClientGet(benchmark::State& state) {
  Result<Client> client = NewClient({.baseURL = server().BaseURL(), .contactEmail = "bench@example.com"});
  for (auto _ : state) {
    Result<DetailedProject> project = client->Get({}, "sodium");
    if (!project) {
      state.SkipWithError(project.error().Message().c_str());
      return;
    }
    benchmark::DoNotOptimize(project);
  }
  state.counters["connections"] = static_cast<double>(client->Connections());
}
// Wall-clock time is used because much of a call is spent waiting for the server's thread, which
// this thread's CPU time would leave out.
BENCHMARK(BM_ClientGet)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Returning the full byte count tells libcurl that the data was taken; a smaller one would fail
// the transfer. Without a callback the body would go to standard output.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

void BM_BareCurlGet(benchmark::State& state) {
  CURL* easy = curl_easy_init();
  std::string url = server().BaseURL() + "/project/sodium";
  curl_slist* headers = curl_slist_append(nullptr, "User-Agent: Quellnaut/lumvex/1.0.0 (bench@example.com)");
  headers = curl_slist_append(headers, "Accept: application/json; utf-8");
  // Reusing one handle lets libcurl keep the connection open between transfers. libcurl does not
  // copy the header list, so it must live until the last transfer.
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");  // as the client asks
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
  for (auto _ : state) {
    // Leaves the loop with break, not return, so that the list and the handle are still freed
    // below.
    if (CURLcode code = curl_easy_perform(easy); code != CURLE_OK) {
      state.SkipWithError(curl_easy_strerror(code));
      break;
    }
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
}
BENCHMARK(BM_BareCurlGet)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumvex::modrinth
