#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

namespace lumvex::modrinth {

struct HttpResponse;

// The service's JSON error body, and the HTTP status of the response that
// carried it. As an error value it becomes a lumvex::Error whose
// FindApiError() and HttpStatus() give these fields back through any
// wrapping.
struct APIError {
  std::string Code;             // "error"
  std::string Description;      // "description"
  std::int64_t StatusCode = 0;  // never read from JSON

  // "modrinth API: <code>: <description>"
  std::string Error() const;
  lumvex::Error ToError() const;
};

// The error for a response whose status is outside 200..299: its APIError
// when the body decodes into one (an empty object does), otherwise
// "modrinth API returned <status line>" carrying the status.
lumvex::Error decodeError(const HttpResponse& response);

}  // namespace lumvex::modrinth
