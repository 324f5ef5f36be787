#include "modrinth/pipeline.h"

#include <boost/json/serialize.hpp>
#include <fmt/format.h>

namespace lumvex::modrinth {

void fillRequestHeaders(const Client& client, HttpRequest& request) {
  request.headers.emplace_back("User-Agent", fmt::format("Quellnaut/lumvex/1.0.0 ({})", client.ContactEmail()));
  request.headers.emplace_back("Accept", "application/json; utf-8");
}

Result<HttpResponse> sendRequest(Client& client, std::stop_token stop, const RequestData& request) {
  LUMVEX_TRY_ASSIGN(std::string url, buildURL(request, client.BaseURL()));
  HttpRequest httpRequest{.method = request.method, .url = std::move(url)};
  if (request.body) {
    httpRequest.body = boost::json::serialize(*request.body);
    httpRequest.headers.emplace_back("Content-Type", "application/json");
  }
  fillRequestHeaders(client, httpRequest);
  return client.exchange(std::move(stop), httpRequest);
}

}  // namespace lumvex::modrinth
