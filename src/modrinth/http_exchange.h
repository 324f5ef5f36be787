#pragma once

#include <boost/json/value.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace lumvex::modrinth {

// One outgoing HTTP request, as the pipeline hands it to the transport.
struct HttpRequest {
  std::string method;
  std::string url;
  std::optional<std::string> body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Response header fields. Names compare without regard to case; where a
// name occurs more than once, the first value counts.
class ResponseHeaders {
 public:
  void Add(std::string_view name, std::string_view value);
  const std::string* Find(std::string_view name) const;
  void Clear() { fields_.clear(); }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

struct HttpResponse {
  long status = 0;
  std::string reason;  // the reason phrase of the status line; empty over HTTP/2
  ResponseHeaders headers;
  // The one JSON value at the start of the body, decoded while the body was
  // read, or why there is none. What follows the value is not examined.
  Result<boost::json::value> body;

  // "404 Not Found": the status and its reason phrase, the standard phrase
  // when the server sent none.
  std::string StatusLine() const;
};

}  // namespace lumvex::modrinth
