/*
 * Decides whether a pack's download URL may be fetched: libcurl splits the URL into scheme, host
 * and credentials, and these are compared with a fixed host list and with the origin of the
 * build's API base URL. Nothing is resolved or requested, and no state is kept between calls.
 */
#include "modpack/download_hosts.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "base/build_info.h"
#include "base/quote.h"

namespace lumvex::modpack {
namespace {

// Compared whole with a lower-cased host, so a subdomain of an entry does not match.
constexpr std::array<std::string_view, 4> kAllowedHosts{"cdn.modrinth.com", "github.com", "raw.githubusercontent.com",
                                                        "gitlab.com"};

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
// Strings from curl_url_get belong to libcurl's allocator and must go back through curl_free, not
// delete.
struct CurlStringDeleter {
  void operator()(char* text) const { curl_free(text); }
};

struct Origin {
  std::string scheme;  // lower case
  std::string host;    // lower case
  bool credentials = false;
};

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return text;
}

// The scheme and host of an absolute URL, read with libcurl's parser; none
// when it is no such URL.
std::optional<Origin> originOf(std::string_view text) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  // The copy gives libcurl the terminating null a string_view lacks. The flag lets unknown schemes
  // parse, leaving their refusal to the caller.
  if (!url ||
      curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  const auto part = [&](CURLUPart which) -> std::optional<std::string> {
    char* raw = nullptr;
    // A part the URL lacks is an error code here, which is how missing credentials become none.
    if (curl_url_get(url.get(), which, &raw, 0) != CURLUE_OK) return std::nullopt;
    std::unique_ptr<char, CurlStringDeleter> owned(raw);
    return lower(raw);
  };
  const std::optional<std::string> scheme = part(CURLUPART_SCHEME);
  const std::optional<std::string> host = part(CURLUPART_HOST);
  if (!scheme || !host) return std::nullopt;
  return Origin{*scheme, *host, part(CURLUPART_USER) || part(CURLUPART_PASSWORD)};
}

}  // namespace

Result<void> CheckDownloadURL(std::string_view url) {
  const std::optional<Origin> origin = originOf(url);
  // This origin passes with its own scheme, even one other than https.
  const std::optional<Origin> api = originOf(build::kApiBaseURL);
  const bool allowed =
      origin && !origin->credentials &&
      ((origin->scheme == "https" && std::ranges::find(kAllowedHosts, origin->host) != kAllowedHosts.end()) ||
       (api && origin->scheme == api->scheme && origin->host == api->host));
  if (!allowed) {
    return Fail(
        fmt::format("download {} in the pack is not https on cdn.modrinth.com, github.com, "
                    "raw.githubusercontent.com or gitlab.com",
                    quote(url)));
  }
  return {};
}

}  // namespace lumvex::modpack
