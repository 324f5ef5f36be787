/*
 * Judges redirects by scheme alone, with one https test behind both the check and the protocol
 * list.
 */
#include "http/redirect.h"

#include <fmt/format.h>

#include <string>

#include "base/quote.h"
#include "http/url.h"

namespace lumvex::http {
namespace {

// An address that does not parse counts as not https.
bool isHttps(std::string_view url) {
  const auto parsed = ParseURL(std::string(url));
  return parsed && parsed->scheme == "https";
}

}  // namespace

Result<void> CheckRedirect(std::string_view from, std::string_view to) {
  if (isHttps(from) && !isHttps(to)) return Fail(fmt::format("{} is not https", quote(to)));
  return {};
}

const char* RedirectProtocols(std::string_view from) { return isHttps(from) ? "https" : "http,https"; }

}  // namespace lumvex::http
