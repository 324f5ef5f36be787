/*
 * Reads the rate-limit headers of a response into a copy of the client's limiter and then records
 * that copy. Starting from the figures already held lets a response that carries only some of the
 * headers update just those. Do runs this before it decodes the body, so a malformed header fails
 * an otherwise successful call.
 */
#include "modrinth/rate_limiter.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

#include "base/quote.h"
#include "modrinth/client.h"
#include "modrinth/http_exchange.h"

namespace lumvex::modrinth {
namespace {

// Digits only: no sign, no spaces, no separators; leading zeros allowed.
Result<std::uint16_t> parseUint16(std::string_view text) {
  // This check has to precede from_chars, which stops at the first non-digit and would read
  // "12abc" as 12.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return Fail("invalid syntax");
  }
  unsigned long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // 65536 parses without an error and is caught by the comparison; a number too long for unsigned
  // long is caught by the error code.
  if (error == std::errc::result_out_of_range || value > std::numeric_limits<std::uint16_t>::max()) {
    return Fail("value out of range");
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

Result<void> fillRateLimiter(Client& client, const HttpResponse& response) {
  RateLimiter limiter = client.Limiter();
  const std::pair<std::string_view, std::uint16_t*> fields[] = {
      {"X-Ratelimit-Limit", &limiter.Limit},
      {"X-Ratelimit-Remaining", &limiter.Remain},
      {"X-Ratelimit-Reset", &limiter.Reset},
  };
  for (const auto& [name, field] : fields) {
    const std::string* value = response.headers.Find(name);
    if (value == nullptr || value->empty()) continue;
    Result<std::uint16_t> number = parseUint16(*value);
    if (!number) {
      // Recording before failing keeps what was already read: with a limit of "300" and a
      // remaining count of "x", the new Limit is stored while Remain and Reset keep their old
      // figures.
      client.RecordLimiter(limiter);
      return Fail(Error::WithCause(
          fmt::format("invalid {} header {}: {}", name, quote(*value), number.error().Message()), number.error()));
    }
    *field = *number;
  }
  client.RecordLimiter(limiter);
  return {};
}

}  // namespace lumvex::modrinth
