#pragma once

#include <memory>

#include "http_stack.h"

namespace lumvex::bench {

// libcurl without lumvex's transport around it: one reused easy handle for
// a request at a time, a multi handle driven by the caller for a batch. It
// tells what of the transport's time is libcurl's own.
Result<std::unique_ptr<HttpStack>> BareCurlStack();

}  // namespace lumvex::bench
