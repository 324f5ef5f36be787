#pragma once

#include <vector>

namespace lumvex::testing {

// A socket listening on 127.0.0.1 whose queue of connections is full and
// never taken from: the system drops every further connection request, so
// a client connecting to it waits until its own time-out.
class StalledListener {
 public:
  // On a free port, or on `port`.
  explicit StalledListener(int port = 0);
  ~StalledListener();
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;

  int Port() const { return port_; }
  // Whether a client is trying to connect to the port now.
  bool Connecting() const;

 private:
  int listener_ = -1;
  int port_ = 0;
  std::vector<int> queued_;  // connections made, never accepted
};

}  // namespace lumvex::testing
