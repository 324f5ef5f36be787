#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumvex::testing {

// An HTTP proxy on a free port of 127.0.0.1 for tests: it forwards each
// request sent to it in absolute form ("GET http://127.0.0.1:8080/v2/x
// HTTP/1.1") to that origin, one request per connection, and relays the
// answer back; it counts what passes through. A request for a path of its
// own ("GET /proxy.pac") is answered, when `servesAutoConfig` is set, with an
// auto-config script that names this proxy for every URL, or else with 400.
class ForwardingProxy {
 public:
  explicit ForwardingProxy(bool servesAutoConfig = false);
  ~ForwardingProxy();
  ForwardingProxy(const ForwardingProxy&) = delete;
  ForwardingProxy& operator=(const ForwardingProxy&) = delete;

  int Port() const { return port_; }
  // Where it serves its auto-config script.
  std::string AutoConfigURL() const;
  // The targets of the requests forwarded so far, in the order they came.
  std::vector<std::string> Forwarded() const;
  // How often its own page was asked for.
  int OwnPageRequests() const;

 private:
  void acceptConnections();
  void serve(int client);

  std::string ownPage_;
  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> forwarded_;  // guarded by mutex_
  int ownPageRequests_ = 0;             // guarded by mutex_
  std::vector<int> clients_;            // open connections, guarded by mutex_
  std::vector<std::jthread> serving_;   // acceptor only
  std::jthread acceptor_;
};

}  // namespace lumvex::testing
