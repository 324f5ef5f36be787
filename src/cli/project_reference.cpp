#include "cli/project_reference.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "base/quote.h"
#include "base/utf8.h"

namespace lumvex::cli {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// The host (without port) and the percent-decoded path of a URL, read with
// libcurl's URL parser. Any scheme is accepted.
struct ParsedUrl {
  std::string host;
  std::string path;
};

bool hasValidEscapes(std::string_view text) {
  for (std::size_t percent = text.find('%'); percent != std::string_view::npos; percent = text.find('%', percent + 1)) {
    if (percent + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[percent + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[percent + 2]))) {
      return false;
    }
  }
  return true;
}

Result<ParsedUrl> parseUrl(const std::string& text) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return Fail("out of memory");
  if (CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME); rc != CURLUE_OK) {
    return Fail(curl_url_strerror(rc));
  }
  const auto part = [&](CURLUPart which, unsigned flags) -> Result<std::string> {
    char* raw = nullptr;
    if (CURLUcode rc = curl_url_get(url.get(), which, &raw, flags); rc != CURLUE_OK) {
      // A URL without a host (file:///x) has an empty one.
      if (rc == CURLUE_NO_HOST) return std::string();
      return Fail(curl_url_strerror(rc));
    }
    std::unique_ptr<char, CurlStringDeleter> owned(raw);
    return std::string(raw);
  };
  ParsedUrl parsed;
  LUMVEX_TRY_ASSIGN(parsed.host, part(CURLUPART_HOST, 0));
  // libcurl decodes "%ZZ" and a lone "%" as they stand, but refuses an
  // escaped NUL byte; every escape that is not "%" and two hexadecimal
  // digits is refused the same way.
  LUMVEX_TRY_ASSIGN(const std::string rawPath, part(CURLUPART_PATH, 0));
  if (!hasValidEscapes(rawPath)) return Fail(curl_url_strerror(CURLUE_URLDECODE));
  LUMVEX_TRY_ASSIGN(parsed.path, part(CURLUPART_PATH, CURLU_URLDECODE));
  return parsed;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::vector<std::string_view> splitPath(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::vector<std::string_view> segments;
  if (path.empty()) return segments;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    segments.push_back(path.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return segments;
}

}  // namespace

Result<NormalizedReference> normalizeModrinthReference(std::string_view reference, std::string_view webHost) {
  std::string text(utf8::TrimSpace(reference));
  if (text.empty()) return Fail("empty project reference");

  const std::string bare = std::string(webHost) + "/";
  const std::string www = "www." + bare;
  if (text.starts_with(bare) || text.starts_with(www)) text = "https://" + text;
  if (text.find("://") == std::string::npos) return NormalizedReference{std::move(text), false};

  auto url = parseUrl(text);
  if (!url) return Fail(Error::Wrap(fmt::format("invalid project URL {}", quote(text)), std::move(url).error()));
  // IPv6 hosts come back in brackets, like a typed one; no web host is one.
  const std::string host = lower(url->host);
  if (host != webHost && host != "www." + std::string(webHost)) {
    return Fail(fmt::format("unsupported project URL host {}", quote(url->host)));
  }
  const auto segments = splitPath(url->path);
  if (segments.size() < 2 || segments[1].empty()) {
    return Fail(fmt::format("modrinth URL {} does not contain a project reference", quote(text)));
  }
  return NormalizedReference{std::string(segments[1]), true};
}

}  // namespace lumvex::cli
