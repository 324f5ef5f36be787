/*
 * Puts nghttpx, speaking TLS, in front of a plain HTTP server. The constructor picks a port, has
 * openssl write a key and certificate into the front's own directory, starts nghttpx with them and
 * returns only once the port accepts a connection. nghttpx logs into the same directory, and
 * Requests() parses that log afresh at each call, so no request is kept in memory.
 */
#include "support/http2_front.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <stdexcept>

#include "support/binary_runner.h"
#include "support/loopback_address.h"

namespace lumvex::testing {
namespace {

// A port nobody listens on now: the system's pick for a socket bound and closed again.
int freePort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof address;
  // Binding port 0 lets the system choose, and getsockname then overwrites address with the chosen
  // port, in network byte order.
  const bool bound = socket >= 0 && ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  // Closed before the throw, so a failure leaks no descriptor, and because nghttpx has to bind
  // this port itself.
  if (socket >= 0) ::close(socket);
  if (!bound) throw std::runtime_error("HTTP/2 front: no free port");
  return ntohs(address.sin_port);
}

bool listening(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = LoopbackAddress(port);
  const bool connected =
      socket >= 0 && ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (socket >= 0) ::close(socket);
  return connected;
}

}  // namespace

Http2Front::Http2Front(int backendPort) : port_(freePort()) {
  const std::filesystem::path key = dir_.Path() / "key.pem";
  const std::filesystem::path cert = dir_.Path() / "cert.pem";
  const ProcessResult made =
      RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                  "-days", "1", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                  "-keyout", key.string(), "-out", cert.string()},
                 dir_.Path());
  // Stops here with openssl's own message, as nghttpx needs both files to start.
  if (made.exitCode != 0) throw std::runtime_error("HTTP/2 front: no certificate: " + made.err);
  // One process, so that ending it ends the front; none of the machine's settings.
  server_ = std::make_unique<LumvexProcess>(
      std::vector<std::string>{"--conf=/dev/null", "--single-process", "--workers=1", "--no-ocsp",
                               "--frontend=127.0.0.1," + std::to_string(port_),
                               "--backend=127.0.0.1," + std::to_string(backendPort),
                               "--accesslog-file=" + (dir_.Path() / "access.log").string(),
                               "--accesslog-format=$alpn $remote_port $path", key.string(), cert.string()},
      dir_.Path(), "", false, std::vector<std::string>{"nghttpx"});
  // A started process is not yet a listening one, so the port is probed for up to ten seconds.
  if (!WaitUntil([&] { return listening(port_); }, std::chrono::seconds(10))) {
    throw std::runtime_error("HTTP/2 front: nghttpx is not listening: " + server_->Wait(std::chrono::seconds(1)).err);
  }
}

std::string Http2Front::BaseURL() const { return "https://localhost:" + std::to_string(port_); }

std::vector<Http2Front::Request> Http2Front::Requests() const {
  const std::filesystem::path log = dir_.Path() / "access.log";
  std::istringstream lines(std::filesystem::exists(log) ? ReadFile(log) : std::string());
  std::vector<Request> requests;
  // Fields are read in the order of --accesslog-format: "h2 50412 /a.jar" gives protocol "h2",
  // clientPort 50412 and path "/a.jar". A missing or empty log gives no requests.
  Request request;
  while (lines >> request.protocol >> request.clientPort >> request.path) requests.push_back(request);
  return requests;
}

}  // namespace lumvex::testing
