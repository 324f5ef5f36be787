#include "support/fake_http_server.h"

#include <stdexcept>
#include <string>

namespace lumvex::testing {

FakeHttpServer::FakeHttpServer() { start(0, 0); }

FakeHttpServer::FakeHttpServer(int port, int threads) { start(port, threads); }

void FakeHttpServer::start(int port, int threads) {
  // httplib writes headers and body separately; without this, every answer
  // on a kept-alive connection waits for the peer's delayed acknowledgement.
  server_.set_tcp_nodelay(true);
  server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
    std::lock_guard lock(mutex_);
    requests_.push_back({req.method, req.path, req.target, req.headers});
    return httplib::Server::HandlerResponse::Unhandled;
  });
#ifndef _WIN32
  // cpp-httplib gives its sockets SO_REUSEPORT on POSIX, with which a second
  // server binds the same port and the kernel splits the connections between
  // the two: a run sharing a fixed port with another would talk to both.
  // SO_REUSEADDR alone still rebinds a port whose last server's connections
  // wait in TIME_WAIT. (On Windows cpp-httplib already binds exclusively.)
  server_.set_socket_options([](socket_t socket) {
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
#endif
  if (threads > 0) {
    server_.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  }
  if (port == 0) {
    port_ = server_.bind_to_any_port("127.0.0.1");
  } else if (server_.bind_to_port("127.0.0.1", port)) {
    port_ = port;
  }
  if (port_ <= 0) throw std::runtime_error("fake server: cannot bind 127.0.0.1:" + std::to_string(port));
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::yield();
}

FakeHttpServer::~FakeHttpServer() {
  // Stopping makes listen_after_bind return, without which the join would not end.
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string FakeHttpServer::BaseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<RecordedRequest> FakeHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeHttpServer::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace lumvex::testing
