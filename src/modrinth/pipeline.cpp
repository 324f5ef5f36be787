#include "modrinth/pipeline.h"

#include <fmt/format.h>
#include <boost/json/serialize.hpp>

#include <optional>

#include "modrinth/retry.h"

namespace lumvex::modrinth {
namespace {

// Waits up to this long pass without a notice.
constexpr std::chrono::milliseconds kQuietWait{1000};

}  // namespace

void fillRequestHeaders(const Client& client, http::Request& request) {
  request.headers.emplace_back("User-Agent", fmt::format("Quellnaut/lumvex/1.0.0 ({})", client.ContactEmail()));
  request.headers.emplace_back("Accept", "application/json; utf-8");
}

Result<HttpResponse> sendRequest(Client& client, std::stop_token stop, const RequestData& request) {
  LUMVEX_TRY_ASSIGN(std::string url, buildURL(request, client.BaseURL()));
  const ClientOptions& options = client.Options();
  http::Request httpRequest{
      .method = request.method, .url = std::move(url), .timeout = options.timeout, .compressed = true};
  if (request.body) {
    httpRequest.body = boost::json::serialize(*request.body);
    httpRequest.headers.emplace_back("Content-Type", "application/json");
  }
  fillRequestHeaders(client, httpRequest);

  RetrySchedule schedule;
  for (;;) {
    Result<HttpResponse> outcome = client.exchange(stop, httpRequest);
    const std::optional<RetryWait> wait = schedule.Next(outcome);
    if (!wait) return outcome;
    if (wait->rateLimited && wait->duration > kQuietWait && options.notice) {
      options.notice(fmt::format("Rate limited by Modrinth, retrying in {:.1f} seconds.",
                                 std::chrono::duration<double>(wait->duration).count()));
    }
    if (!options.wait(stop, wait->duration)) return outcome;
  }
}

}  // namespace lumvex::modrinth
