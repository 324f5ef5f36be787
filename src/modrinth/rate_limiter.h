#pragma once

#include <cstdint>

#include "base/error.h"

namespace lumvex::modrinth {

class Client;
struct HttpResponse;

// The last rate-limit figures the service reported. Recorded only; no call
// is delayed or refused because of them.
struct RateLimiter {
  std::uint16_t Limit = 0;
  std::uint16_t Remain = 300;
  std::uint16_t Reset = 0;
};

// Copies X-Ratelimit-Limit, -Remaining and -Reset of a successful response
// into the client's limiter. Absent or empty headers leave their field
// alone. A value that is not an unsigned decimal of at most 65535 fails with
// "invalid <name> header <%q value>: <reason>"; fields read before it keep
// their new values.
Result<void> fillRateLimiter(Client& client, const HttpResponse& response);

}  // namespace lumvex::modrinth
