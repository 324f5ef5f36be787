#pragma once

#include <memory>

#include "http_stack.h"

namespace lumvex::bench {

// lumvex's own transport (libcurl's multi interface), driven as the program
// drives it: an API request through Perform(), downloads through Start()
// with a callback per answer, the next one started as one ends.
std::unique_ptr<HttpStack> TransportStack(std::shared_ptr<http::Transport> transport);

}  // namespace lumvex::bench
