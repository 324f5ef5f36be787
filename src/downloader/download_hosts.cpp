#include "downloader/download_hosts.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "base/ascii.h"
#include "base/build_info.h"
#include "base/quote.h"
#include "http/url.h"

namespace lumvex::downloader {
namespace {

constexpr std::array<std::string_view, 4> kAllowedHosts{"cdn.modrinth.com", "github.com", "raw.githubusercontent.com",
                                                        "gitlab.com"};

// The scheme and host of an absolute URL in lower case; none when it is no
// such URL or carries a user name or password.
std::optional<std::pair<std::string, std::string>> originOf(const std::string& text) {
  const auto url = http::ParseURL(text);
  if (!url || url->host.empty() || url->credentials) return std::nullopt;
  return std::pair(url->scheme, AsciiLower(url->host));
}

}  // namespace

Result<void> CheckDownloadURL(std::string_view url) {
  const auto origin = originOf(std::string(url));
  const auto api = originOf(build::kApiBaseURL);
  const bool allowed =
      origin &&
      ((origin->first == "https" && std::ranges::find(kAllowedHosts, origin->second) != kAllowedHosts.end()) ||
       origin == api);
  if (!allowed) {
    return Fail(
        fmt::format("download {} in the pack is not https on cdn.modrinth.com, github.com, "
                    "raw.githubusercontent.com or gitlab.com",
                    quote(url)));
  }
  return {};
}

}  // namespace lumvex::downloader
