/*
 * Builds the HTTP request of an API call and either sends it and returns the answer, or starts it
 * ahead of need. Both ways go through httpRequestFor, so the same RequestData gives the same URL,
 * body and headers in each.
 */
#include "modrinth/pipeline.h"

#include <fmt/format.h>
#include <boost/json/serialize.hpp>

namespace lumvex::modrinth {

void fillRequestHeaders(const Client& client, http::Request& request) {
  request.headers.emplace_back("User-Agent", fmt::format("Quellnaut/lumvex/1.0.0 ({})", client.ContactEmail()));
  request.headers.emplace_back("Accept", "application/json; utf-8");
}

Result<http::Request> httpRequestFor(const Client& client, const RequestData& request) {
  // Built first, so a bad template or failing encoder ends the call before any body is serialized.
  LUMVEX_TRY_ASSIGN(std::string url, buildURL(request, client.BaseURL()));
  http::Request httpRequest{
      .method = request.method, .url = std::move(url), .timeout = client.Options().timeout, .compressed = true};
  // A request without a body carries no Content-Type either.
  if (request.body) {
    httpRequest.body = boost::json::serialize(*request.body);
    httpRequest.headers.emplace_back("Content-Type", "application/json");
  }
  fillRequestHeaders(client, httpRequest);
  return httpRequest;
}

Result<HttpResponse> sendRequest(Client& client, std::stop_token stop, const RequestData& request) {
  LUMVEX_TRY_ASSIGN(const http::Request httpRequest, httpRequestFor(client, request));
  return client.send(std::move(stop), httpRequest);
}

void sendRequestAhead(Client& client, std::stop_token stop, const RequestData& request) {
  // One that cannot be built fails the same way when the walk sends it.
  if (auto httpRequest = httpRequestFor(client, request)) client.sendAhead(std::move(stop), *httpRequest);
}

}  // namespace lumvex::modrinth
