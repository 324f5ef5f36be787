#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumvex::testing {

struct RecordedRequest {
  std::string method;
  std::string path;    // decoded path, without the query
  std::string target;  // path and query exactly as sent
  httplib::Headers headers;
};

// An HTTP server on 127.0.0.1 and a free port, running on its own thread
// for the life of the object. Tests register handlers on Server(); every
// request is recorded before it is routed.
class FakeHttpServer {
 public:
  FakeHttpServer();
  ~FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  // Binds to a fixed port instead of a free one (for the built binary, whose
  // API address is fixed at build time). Call before registering handlers.
  // Each connection is served on a thread of a pool of `threads` until it
  // closes (0: cpp-httplib's pool, sized by the machine's cores).
  explicit FakeHttpServer(int port, int threads = 0);

  httplib::Server& Server() { return server_; }
  int Port() const { return port_; }
  // "http://127.0.0.1:PORT"
  std::string BaseURL() const;

  std::vector<RecordedRequest> Requests() const;
  void ClearRequests();

 private:
  void start(int port, int threads);

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace lumvex::testing
