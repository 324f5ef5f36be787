/*
 * Works out whether an API request is sent again, and after what wait. Next treats an outcome as
 * rate limited, transient or final; for a 429 it asks rateLimitWait, which tries the body, then
 * the header, then a default. The counters of a RetrySchedule are not reset here, so one object
 * has to serve a single request from its first exchange to its last.
 */
#include "modrinth/retry.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "http/transport.h"
#include "modrinth/api_error.h"
#include "modrinth/decode_json.h"

namespace lumvex::modrinth {
namespace {

constexpr long kTooManyRequests = 429;

bool isTransient(const Result<HttpResponse>& outcome) {
  if (!outcome) return http::CouldNotConnect(outcome.error());
  return outcome->status == 502 || outcome->status == 503 || outcome->status == 504;
}

// The leading decimal digits of `text` as a number, when there are any and
// they fit.
std::optional<long long> leadingNumber(std::string_view text) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars fails on empty text, so front() is reached only when there is a character. It
  // accepts a minus sign, hence the last test.
  if (error != std::errc() || end == text.data() || text.front() == '-') return std::nullopt;
  return value;
}

// N of "... retry after N milliseconds", the live service's 429 description.
std::optional<std::chrono::milliseconds> describedWait(const HttpResponse& response) {
  if (!response.body) return std::nullopt;
  const Result<APIError> error = decodeJSON<APIError>(*response.body);
  if (!error) return std::nullopt;
  constexpr std::string_view kRetryAfter = "retry after ";
  const std::string_view description = error->Description;
  const std::size_t at = description.find(kRetryAfter);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = description.substr(at + kRetryAfter.size());
  const std::optional<long long> milliseconds = leadingNumber(rest);
  // Matches the singular too. "retry after 1500 milliseconds" gives 1500 ms; "retry after 5
  // seconds" gives nothing.
  if (!milliseconds || rest.find(" millisecond") == std::string_view::npos) return std::nullopt;
  return std::chrono::milliseconds(*milliseconds);
}

// Retry-After in seconds; the HTTP-date form is not used by the service.
std::optional<std::chrono::milliseconds> retryAfterHeader(const HttpResponse& response) {
  const std::string* value = response.headers.Find("Retry-After");
  if (value == nullptr || value->find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const std::optional<long long> seconds = leadingNumber(*value);
  // The bound keeps the conversion to milliseconds from overflowing. An empty value passes the
  // digit test above but yields no number.
  if (!seconds || *seconds > std::chrono::milliseconds::max().count() / 1000) return std::nullopt;
  return std::chrono::seconds(*seconds);
}

}  // namespace

std::chrono::milliseconds rateLimitWait(const HttpResponse& response) {
  if (auto described = describedWait(response)) return *described;
  if (auto header = retryAfterHeader(response)) return *header;
  return std::chrono::seconds(1);
}

std::optional<RetryWait> RetrySchedule::Next(const Result<HttpResponse>& outcome) {
  if (outcome && outcome->status == kTooManyRequests) {
    const std::chrono::milliseconds wait = rateLimitWait(*outcome);
    // Subtracting avoids the overflow that adding a huge wait could cause. After 30 s and 20 s, a
    // wait of 10 s is still granted and 11 s ends the request.
    if (rateLimitRetries_ == kRateLimitRetries || wait > kRateLimitWaitBudget - rateLimitWaited_) {
      return std::nullopt;
    }
    ++rateLimitRetries_;
    rateLimitWaited_ += wait;
    return RetryWait{wait, true};
  }
  // The count starts at 1 for the first send, so the shift is 0, then 1, and a third failure gets
  // no wait.
  if (isTransient(outcome) && transientAttempts_ < kTransientAttempts) {
    // 0.5 s, then 1 s.
    const std::chrono::milliseconds backoff = kFirstBackoff * (1 << (transientAttempts_ - 1));
    ++transientAttempts_;
    return RetryWait{backoff, false};
  }
  return std::nullopt;
}

}  // namespace lumvex::modrinth
