#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex::downloader {

// The head of the final response of a request.
struct Response {
  long StatusCode = 0;
  std::string Status;               // code and reason phrase: "404 Not Found"
  std::int64_t ContentLength = -1;  // -1 when the server announced none
};

// Takes the body of a successful (2xx) response as it arrives.
class BodyReceiver {
 public:
  virtual ~BodyReceiver() = default;
  // Called once when a 2xx response is accepted, before its first chunk;
  // also when the body turns out empty or breaks off.
  virtual Result<void> Begin(const Response& response) = 0;
  virtual Result<void> Write(std::string_view chunk) = 0;
};

// The client for file downloads, apart from the API client: default
// settings, no overall time-out and none of the API's headers. It follows up
// to 10 redirects and speaks only http and https, also after a redirect, so
// a URL can never make it read a local file. One connection is kept alive
// between downloads from the same host.
class HTTPClient {
 public:
  HTTPClient();
  ~HTTPClient();
  HTTPClient(HTTPClient&&) noexcept;
  HTTPClient& operator=(HTTPClient&&) noexcept;

  // Sends a GET for `url`. The body of a 2xx response goes to `receiver` in
  // chunks of at most 32 KiB; bodies of other statuses are not read. Returns
  // the final response's head whatever its status, or the error of the
  // transport, of the receiver, or of a cancellation through `stop`.
  Result<Response> Get(std::stop_token stop, const std::string& url, BodyReceiver& receiver);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether a failed Get() broke off in transfer (a connection cut or reset,
// a body shorter than announced), so that trying again may succeed.
bool IsBrokenTransfer(const Error& error);

}  // namespace lumvex::downloader
