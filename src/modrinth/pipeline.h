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

// The HTTP request of an API call: the URL built, the body encoded, the
// fixed headers added, the client's time-out, gzip asked for. Fails on a
// bad template or a failing query encoder.
Result<http::Request> httpRequestFor(const Client& client, const RequestData& request);

// Builds the HTTP request and sends it with Client::send. Fails before
// sending on a bad template, a failing query encoder or a method that is
// not an HTTP token.
Result<HttpResponse> sendRequest(Client& client, std::stop_token stop, const RequestData& request);

// Starts the request beside the caller (Client::sendAhead); one that cannot
// be built is left for the caller to send and fail.
void sendRequestAhead(Client& client, std::stop_token stop, const RequestData& request);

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
