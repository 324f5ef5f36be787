#pragma once

#include <memory>

#include "http_stack.h"

namespace lumvex::bench {

// A minimal client on the system's WinHTTP, for comparison only: one
// session and one connection handle per host for the whole run (keep-alive
// on), synchronous calls, a batch spread over as many threads as may be in
// flight.
Result<std::unique_ptr<HttpStack>> WinHttpStack(std::size_t maxConnectionsPerHost);

}  // namespace lumvex::bench
