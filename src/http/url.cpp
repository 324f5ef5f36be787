/*
 * Splits a URL into scheme, host, decoded path and a credentials flag, using a libcurl URL handle
 * that lives for one ParseURL call. One lambda fetches the parts and turns a missing host, user or
 * password into an empty string, other failures into errors. The path is fetched twice, raw to
 * check its escapes and then decoded.
 */
#include "http/url.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <string_view>

#include "base/ascii.h"

namespace lumvex::http {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringDeleter {
  void operator()(char* text) const { curl_free(text); }
};

bool hasValidEscapes(std::string_view text) {
  for (std::size_t percent = text.find('%'); percent != std::string_view::npos; percent = text.find('%', percent + 1)) {
    // For "%4" the size is 2 and percent + 2 is 2, so the bounds test refuses it before a digit is
    // read; "%41" has size 3 and passes.
    if (percent + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[percent + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[percent + 2]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

Result<URL> ParseURL(const std::string& text) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return Fail("out of memory");
  if (CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME); rc != CURLUE_OK) {
    return Fail(curl_url_strerror(rc));
  }
  // A part the URL lacks is empty.
  const auto part = [&](CURLUPart which, unsigned flags) -> Result<std::string> {
    char* raw = nullptr;
    if (CURLUcode rc = curl_url_get(url.get(), which, &raw, flags); rc != CURLUE_OK) {
      // A missing scheme is not among these, so it stays an error.
      if (rc == CURLUE_NO_HOST || rc == CURLUE_NO_USER || rc == CURLUE_NO_PASSWORD) return std::string();
      return Fail(curl_url_strerror(rc));
    }
    // libcurl allocated the string, so it gets an owner before the copy, which may throw.
    std::unique_ptr<char, CurlStringDeleter> owned(raw);
    return std::string(raw);
  };
  URL parsed;
  LUMVEX_TRY_ASSIGN(const std::string scheme, part(CURLUPART_SCHEME, 0));
  parsed.scheme = AsciiLower(scheme);
  LUMVEX_TRY_ASSIGN(parsed.host, part(CURLUPART_HOST, 0));
  LUMVEX_TRY_ASSIGN(const std::string user, part(CURLUPART_USER, 0));
  LUMVEX_TRY_ASSIGN(const std::string password, part(CURLUPART_PASSWORD, 0));
  parsed.credentials = !user.empty() || !password.empty();
  // libcurl decodes "%ZZ" and a lone "%" as they stand, but refuses an
  // escaped NUL byte; every escape that is not "%" and two hexadecimal
  // digits is refused the same way.
  LUMVEX_TRY_ASSIGN(const std::string rawPath, part(CURLUPART_PATH, 0));
  if (!hasValidEscapes(rawPath)) return Fail(curl_url_strerror(CURLUE_URLDECODE));
  LUMVEX_TRY_ASSIGN(parsed.path, part(CURLUPART_PATH, CURLU_URLDECODE));
  return parsed;
}

}  // namespace lumvex::http
