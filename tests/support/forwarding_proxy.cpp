/*
 * Runs a small threaded HTTP proxy over raw sockets. One thread accepts connections and starts
 * another for each, which reads one request, rewrites its head for the origin, sends it on and
 * copies the answer back until the origin closes. A request that can't be taken apart gets the
 * proxy's own page or an error instead. One mutex guards the request records and the list of open
 * clients, which the destructor needs to wake threads still waiting on a client.
 */
#include "support/forwarding_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "base/ascii.h"
#include "support/loopback_address.h"

namespace lumvex::testing {
namespace {

constexpr std::string_view kEndOfHead = "\r\n\r\n";

// send may take only part of the bytes, so the rest is offered again until none is left.
// MSG_NOSIGNAL turns a write to a closed peer into a plain false; otherwise SIGPIPE could end the
// whole test process.
bool sendAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads from `socket` onto `buffer`; false at the end or on an error.
bool receiveMore(int socket, std::string& buffer) {
  char chunk[16 * 1024];
  const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
  if (got <= 0) return false;
  buffer.append(chunk, static_cast<std::size_t>(got));
  return true;
}

void answer(int client, std::string_view status, std::string_view body) {
  sendAll(client, std::string("HTTP/1.1 ") + std::string(status) + "\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body));
}

// A request as the proxy forwards it.
struct Forwarding {
  std::string target;  // as sent: "http://127.0.0.1:8080/v2/x"
  int port = 0;        // of the origin, which is on 127.0.0.1
  std::string head;    // for the origin: the path alone, the connection closed after the answer
  std::size_t bodySize = 0;
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

template <class Number>
bool parseNumber(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be consumed: "8080" passes, while "80x" and an empty text fail.
  return error == std::errc() && end == text.data() + text.size();
}

// Takes the head of a request in absolute form apart; none for another form
// or an origin other than 127.0.0.1, and for a malformed head.
std::optional<Forwarding> forwardingOf(std::string_view head) {
  const std::size_t lineEnd = head.find("\r\n");
  const std::string_view line = head.substr(0, lineEnd);
  const std::size_t firstSpace = line.find(' ');
  const std::size_t lastSpace = line.rfind(' ');
  // Equal positions mean the line has a single space, so no target stands between method and
  // version.
  if (firstSpace == std::string_view::npos || lastSpace == firstSpace) return std::nullopt;
  Forwarding forwarding;
  forwarding.target = std::string(line.substr(firstSpace + 1, lastSpace - firstSpace - 1));
  constexpr std::string_view kOrigin = "http://127.0.0.1:";
  if (!forwarding.target.starts_with(kOrigin)) return std::nullopt;
  const std::size_t pathStart = forwarding.target.find('/', kOrigin.size());
  if (pathStart == std::string::npos) return std::nullopt;
  if (!parseNumber(std::string_view(forwarding.target).substr(kOrigin.size(), pathStart - kOrigin.size()),
                   forwarding.port)) {
    return std::nullopt;
  }
  forwarding.head = std::string(line.substr(0, firstSpace + 1)) + forwarding.target.substr(pathStart) +
                    std::string(line.substr(lastSpace)) + "\r\n";
  // Relies on every line of the head, the last one included, ending in CRLF; serve cuts the head
  // accordingly. Without header fields, start equals the size and the loop is skipped.
  for (std::size_t start = lineEnd + 2; start < head.size();) {
    const std::size_t end = head.find("\r\n", start);
    const std::string_view field = head.substr(start, end - start);
    start = end + 2;
    const std::string name = AsciiLower(field.substr(0, field.find(':')));
    // These fields concern only the client's connection to the proxy; the origin gets the
    // "Connection: close" added below.
    if (name == "connection" || name == "proxy-connection") continue;
    if (name == "content-length" && !parseNumber(trimmed(field.substr(field.find(':') + 1)), forwarding.bodySize)) {
      return std::nullopt;
    }
    forwarding.head += std::string(field) + "\r\n";
  }
  // The relay in serve doesn't parse the answer's length, so it needs the origin to close the
  // connection to know that the answer is over.
  forwarding.head += "Connection: close\r\n\r\n";
  return forwarding;
}

}  // namespace

ForwardingProxy::ForwardingProxy(bool servesAutoConfig) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("forwarding proxy: socket");
  const int on = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Port 0 lets the system pick a free port, which getsockname reads back below.
  sockaddr_in address = LoopbackAddress(0);
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0) {
    ::close(listener_);
    throw std::runtime_error("forwarding proxy: cannot listen");
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  if (servesAutoConfig) {
    ownPage_ = "function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:" + std::to_string(port_) + "\"; }\n";
  }
  // Started last, since the threads read port_ and ownPage_ without a lock; neither changes from
  // here on.
  acceptor_ = std::jthread([this] { acceptConnections(); });
}

std::string ForwardingProxy::AutoConfigURL() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/proxy.pac";
}

// The order matters: shutting the listener down wakes accept4, and joining the acceptor ensures
// that no client or thread is added afterwards. Only then are the remaining clients shut down,
// which ends their pending reads, and their threads joined. The lock is released before that join
// because serve takes it to finish.
ForwardingProxy::~ForwardingProxy() {
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_ = {};  // joins
  {
    std::lock_guard lock(mutex_);
    for (int client : clients_) ::shutdown(client, SHUT_RDWR);
  }
  serving_.clear();  // joins
  ::close(listener_);
}

std::vector<std::string> ForwardingProxy::Forwarded() const {
  std::lock_guard lock(mutex_);
  return forwarded_;
}

int ForwardingProxy::OwnPageRequests() const {
  std::lock_guard lock(mutex_);
  return ownPageRequests_;
}

void ForwardingProxy::acceptConnections() {
  for (;;) {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;  // shut down
    {
      std::lock_guard lock(mutex_);
      // Listed before its thread starts, so that the destructor finds every client that a thread
      // may be waiting on.
      clients_.push_back(client);
    }
    serving_.emplace_back([this, client] { serve(client); });
  }
}

void ForwardingProxy::serve(int client) {
  std::string received;
  // If the client closes before the head is complete, headEnd below is npos and the connection is
  // closed without an answer.
  while (received.find(kEndOfHead) == std::string::npos && receiveMore(client, received)) {
  }
  const std::size_t headEnd = received.find(kEndOfHead);
  if (headEnd != std::string::npos) {
    // Keeps the first CRLF of the blank-line marker, so that the last header field ends like the
    // others.
    const std::string_view head = std::string_view(received).substr(0, headEnd + 2);
    if (const std::optional<Forwarding> forwarding = forwardingOf(head)) {
      {
        std::lock_guard lock(mutex_);
        // Recorded before the origin is contacted, so a request that ends in 502 counts too.
        forwarded_.push_back(forwarding->target);
      }
      // The reads for the head may already have brought in part of the body; only what
      // Content-Length still lacks is read next.
      std::string body = received.substr(headEnd + kEndOfHead.size());
      while (body.size() < forwarding->bodySize && receiveMore(client, body)) {
      }
      const int origin = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_in address = LoopbackAddress(forwarding->port);
      if (origin >= 0 && ::connect(origin, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
          sendAll(origin, forwarding->head + body)) {
        // Passes each chunk on as it arrives and then empties the buffer, so an answer of any
        // length needs little memory. A client that hangs up ends the loop as well.
        std::string relayed;
        while (receiveMore(origin, relayed) && sendAll(client, relayed)) relayed.clear();
      } else {
        answer(client, "502 Bad Gateway", "");
      }
      if (origin >= 0) ::close(origin);
    } else if (!ownPage_.empty() && head.starts_with("GET /")) {
      {
        std::lock_guard lock(mutex_);
        ++ownPageRequests_;
      }
      answer(client, "200 OK", ownPage_);
    } else {
      answer(client, "400 Bad Request", "");
    }
  }
  // Removal and close happen under one lock. Otherwise the destructor could shut down a descriptor
  // number that was already closed and reused for another socket.
  std::lock_guard lock(mutex_);
  std::erase(clients_, client);
  ::close(client);
}

}  // namespace lumvex::testing
