#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "http/transport.h"

namespace lumvex::bench {

// An HTTP client as lumvex.exe could use it: one request at a time, or a
// batch with a number of them in flight. Requests are the transport's own,
// so both stacks send the same method, URL, headers, time-out and encoding.
class HttpStack {
 public:
  virtual ~HttpStack() = default;
  virtual std::string_view Name() const = 0;
  // The decoded body of a 200 answer; any other answer is an error.
  virtual Result<std::string> Fetch(const http::Request& request) = 0;
  // The bodies in the order of `requests`, at most `inFlight` sent at once.
  virtual Result<std::vector<std::string>> FetchAll(const std::vector<http::Request>& requests,
                                                    std::size_t inFlight) = 0;
};

}  // namespace lumvex::bench
