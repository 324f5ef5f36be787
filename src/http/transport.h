#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "http/response.h"

namespace lumvex::http {

// One outgoing request.
struct Request {
  std::string method = "GET";
  std::string url;
  std::optional<std::string> body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Covers the whole exchange: connecting, sending, waiting and reading.
  // Zero: none.
  std::chrono::milliseconds timeout{0};
  // Ask for a gzip-compressed body and decode it on arrival.
  bool compressed = false;
  // Checks every address a redirect leads to, on top of CheckRedirect(); an
  // error ends the exchange before anything is sent there. None: any.
  std::function<Result<void>(std::string_view url)> checkRedirect;
};

// "GET \"https://...\"": how errors name a request.
std::string Describe(const Request& request);

// Takes the body of a response as it arrives. The transport calls it on the
// thread that drives the transfers (its own, or the caller of a Perform()
// that had the transport to itself), one call at a time.
class Receiver {
 public:
  virtual ~Receiver() = default;
  // The final response's head, once, before its first body byte; also when
  // the body turns out empty or breaks off. Returns whether the body is
  // wanted: one that is not ends the exchange with this head as its answer.
  virtual Result<bool> Begin(const Response& head) = 0;
  virtual Result<void> Write(std::string_view chunk) = 0;
};

// The one HTTP client of a run, on libcurl's multi interface: requests run
// side by side on one thread, the transport's own or, for a Perform() with
// nothing else in flight, the caller's. A host that offers
// HTTP/2 gets one connection that carries every request to it; over
// HTTP/1.1 at most kMaxHostConnections per host stay open, further requests
// wait for one of them. Connections are kept alive between requests.
// Redirects are followed (at most 10), only to http and https, so a URL can
// never make it read a local file, and from https only to https
// (CheckRedirect). Bodies arrive in chunks of at most 32 KiB.
class Exchange;

class Transport {
 public:
  static constexpr long kMaxHostConnections = 6;

  static Result<std::shared_ptr<Transport>> Create();
  // Cancels what is still in flight.
  ~Transport();
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Sends `request` and hands its body to `receiver`, which must live until
  // the answer is ready. The answer is the final response's head whatever
  // its status, or the error of the transport, of the receiver (unchanged),
  // or of a cancellation through `stop`. Transport errors start with
  // Describe(request); one that never reached the server answers
  // CouldNotConnect, one that broke off in transfer answers
  // IsBrokenTransfer. `answered`, when given, is called once the answer is
  // ready (on the thread that drives the transfers, or on the caller's
  // before Start() returns), so a caller with several requests in flight can
  // take up whichever ends first.
  std::future<Result<Response>> Start(std::stop_token stop, Request request, Receiver& receiver,
                                      std::function<void()> answered = {});
  // Start() and wait for the answer; with nothing else in flight the calling
  // thread drives the transfer itself.
  Result<Response> Perform(std::stop_token stop, Request request, Receiver& receiver);

  // Connections opened so far.
  long Connections() const;

  // From now on every request is refused with "offline: <request> was not
  // sent" and no connection is made: a run told to stay off the network.
  void GoOffline() { offline_ = true; }

  struct Loop;

 private:
  explicit Transport(std::unique_ptr<Loop> loop);
  // The exchange of `request` with its `answer`, or none when that answer
  // is already given (an invalid method, a stop, a request libcurl refuses).
  std::unique_ptr<Exchange> prepare(std::stop_token stop, Request request, Receiver& receiver,
                                    std::function<void()> answered, std::future<Result<Response>>& answer);
  std::unique_ptr<Loop> loop_;
  std::atomic<bool> offline_ = false;
};

// Whether a failed request never reached the server: its host name did not
// resolve, the connection was refused, or the time-out ran out before a
// connection was made.
bool CouldNotConnect(const Error& error);

// Whether a failed request broke off in transfer (a connection cut or reset,
// a body shorter than announced), so that trying again may succeed.
bool IsBrokenTransfer(const Error& error);

}  // namespace lumvex::http
