/*
 * Turns a failed response into a lumvex::Error, preferring the service's own code and description
 * to the bare status line.
 */
#include "modrinth/api_error.h"

#include <fmt/format.h>

#include "modrinth/decode_json.h"
#include "modrinth/http_exchange.h"

namespace lumvex::modrinth {

std::string APIError::Error() const { return fmt::format("modrinth API: {}: {}", Code, Description); }

lumvex::Error APIError::ToError() const { return lumvex::Error::Api({Code, Description, StatusCode}, Error()); }

lumvex::Error decodeError(const HttpResponse& response) {
  // A body that did not parse as JSON, such as an HTML page, falls through to the status line.
  if (response.body) {
    if (Result<APIError> apiError = decodeJSON<APIError>(*response.body)) {
      apiError->StatusCode = response.status;
      return apiError->ToError();
    }
  }
  return lumvex::Error::Http(response.status, fmt::format("modrinth API returned {}", response.StatusLine()));
}

}  // namespace lumvex::modrinth
