#pragma once

#include <chrono>
#include <optional>

#include "base/error.h"
#include "modrinth/http_exchange.h"

namespace lumvex::modrinth {

// The wait before the same request is sent again.
struct RetryWait {
  std::chrono::milliseconds duration{0};
  bool rateLimited = false;  // the service asked for it with a 429
};

// Decides, exchange by exchange, whether one API request is sent again:
// - after a 429, once the time the answer names has passed (the body's
//   "retry after N milliseconds", else Retry-After seconds, else one
//   second), at most 3 times and 60 seconds of waiting in all;
// - after a connection that could not be made (a host name that did not
//   resolve, a refusal, the time-out running out while connecting) or a
//   502, 503 or 504, after a short back-off, at most 3 attempts in all.
// Anything else, and a fault beyond these limits, ends the request.
class RetrySchedule {
 public:
  static constexpr int kRateLimitRetries = 3;
  static constexpr std::chrono::milliseconds kRateLimitWaitBudget{60'000};
  static constexpr int kTransientAttempts = 3;
  static constexpr std::chrono::milliseconds kFirstBackoff{500};

  std::optional<RetryWait> Next(const Result<HttpResponse>& outcome);

 private:
  int rateLimitRetries_ = 0;
  std::chrono::milliseconds rateLimitWaited_{0};
  int transientAttempts_ = 1;
};

// How long a 429 answer asks the client to wait.
std::chrono::milliseconds rateLimitWait(const HttpResponse& response);

}  // namespace lumvex::modrinth
