#pragma once

#include <chrono>
#include <memory>
#include <stop_token>

#include "base/error.h"
#include "modrinth/http_exchange.h"

namespace lumvex::modrinth {

// HTTP exchanges over one libcurl easy handle that is reused for every
// request, so connections stay alive (one per host). Redirects are followed
// (at most 10), only to http and https; proxies follow libcurl's defaults.
class CurlTransport {
 public:
  static Result<std::unique_ptr<CurlTransport>> Create(std::chrono::milliseconds timeout);
  ~CurlTransport();
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  // Sends `request` and reads the response; the body is decoded as JSON while
  // it arrives. Transport failures (name lookup, connection, TLS, time-out,
  // cancellation through `stop`, an oversized body) are errors; any status
  // is a response. A connection that cannot be made is an error for which
  // Is(std::errc::connection_refused) holds.
  Result<HttpResponse> Perform(std::stop_token stop, const HttpRequest& request);

  // Connections opened so far.
  long Connections() const { return connections_; }

 private:
  struct Handle;
  explicit CurlTransport(std::unique_ptr<Handle> handle);

  std::unique_ptr<Handle> handle_;
  long connections_ = 0;
};

}  // namespace lumvex::modrinth
