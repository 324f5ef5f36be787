#include "support/stalled_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/loopback_address.h"

namespace lumvex::testing {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("stalled listener: " + what); }

// Starts a connection to `port` on a new socket; true once it is made,
// false when it is still waiting after a moment.
bool connects(int port, int& socketOut) {
  constexpr int kPatienceMs = 200;
  socketOut = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socketOut < 0) fail("socket");
  const sockaddr_in address = LoopbackAddress(port);
  if (::connect(socketOut, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
  if (errno != EINPROGRESS) fail("connect");
  pollfd waiting{.fd = socketOut, .events = POLLOUT, .revents = 0};
  return ::poll(&waiting, 1, kPatienceMs) == 1;
}

}  // namespace

StalledListener::StalledListener(int port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) fail("socket");
  // As the fake servers bind, so that the connections they leave waiting
  // out their time after closing do not keep the port.
  const int on = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
  sockaddr_in address = LoopbackAddress(port);
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) fail("bind");
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  if (::listen(listener_, 0) != 0) fail("listen");
  // Fill the queue until a connection is no longer made; that last one is
  // closed again, so that only clients under test are left connecting.
  constexpr int kMostQueued = 16;
  while (queued_.size() < kMostQueued) {
    int socket = -1;
    const bool made = connects(port_, socket);
    if (!made) {
      ::close(socket);
      return;
    }
    queued_.push_back(socket);
  }
  fail("the queue never filled");
}

StalledListener::~StalledListener() {
  for (int socket : queued_) ::close(socket);
  ::close(listener_);
}

bool StalledListener::Connecting() const {
  // Rows of /proc/net/tcp: "sl local_address rem_address st ...", addresses
  // as hexadecimal "IP:PORT", state 02 being SYN_SENT.
  constexpr std::string_view kSynSent = "02";
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);
  char remotePort[8];
  std::snprintf(remotePort, sizeof remotePort, ":%04X", static_cast<unsigned>(port_));
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (remote.ends_with(remotePort) && state == kSynSent) return true;
  }
  return false;
}

}  // namespace lumvex::testing
