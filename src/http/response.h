#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumvex::http {

// Response header fields. Names compare without regard to case; where a
// name occurs more than once, the first value counts.
class Headers {
 public:
  void Add(std::string_view name, std::string_view value);
  const std::string* Find(std::string_view name) const;
  void Clear() { fields_.clear(); }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// The head of the final response of a request (after redirects).
struct Response {
  long status = 0;
  // The reason phrase of the status line; empty over HTTP/2 and where the
  // server sent bytes the protocol does not allow there.
  std::string reason;
  Headers headers;
  std::int64_t contentLength = -1;  // -1 when the server announced none

  // "404 Not Found": the status and its reason phrase, the standard phrase
  // when the server sent none.
  std::string StatusLine() const;
  bool Succeeded() const { return status >= 200 && status <= 299; }
};

}  // namespace lumvex::http
