#pragma once

#include <stop_token>

#include "base/error.h"
#include "modrinth/api_error.h"
#include "modrinth/client.h"
#include "modrinth/decode_json.h"
#include "modrinth/http_exchange.h"
#include "modrinth/rate_limiter.h"
#include "modrinth/request.h"

namespace lumvex::modrinth {

// The product token and contact address every API request identifies with.
void fillRequestHeaders(const Client& client, http::Request& request);

// Builds the URL, encodes the body, adds the fixed headers and performs the
// exchange, again after a rate limit or a transient fault as RetrySchedule
// decides; the last outcome counts. A wait of more than a second for the
// rate limit is announced through the client's notice. Fails before
// sending on a bad template, a failing query encoder or a method that is
// not an HTTP token.
Result<HttpResponse> sendRequest(Client& client, std::stop_token stop, const RequestData& request);

// Runs one API call: sends `request`; a status outside 200..299 becomes
// decodeError's error; otherwise the rate-limit headers are recorded and
// the body's JSON value is decoded into T (null gives an empty T). Adds no
// context to any error.
template <class T>
Result<T> Do(Client& client, std::stop_token stop, const Request<T>& request) {
  LUMVEX_TRY_ASSIGN(HttpResponse response, sendRequest(client, std::move(stop), request));
  if (response.status < 200 || response.status > 299) return Fail(decodeError(response));
  LUMVEX_TRY(fillRateLimiter(client, response));
  if (!response.body) return Fail(std::move(response.body).error());
  return decodeJSON<T>(*response.body);
}

}  // namespace lumvex::modrinth
