/*
 * Turns a project reference typed by the user into text to look up, and splits a pinned version
 * off an argument. Both functions work on strings alone and keep no state. Text that is neither a
 * URL nor starts with the web host passes through trimmed; a URL must parse, be on the web host
 * and have a second path segment, or the result is an error.
 */
#include "cli/project_reference.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/ascii.h"
#include "base/quote.h"
#include "base/utf8.h"
#include "http/url.h"

namespace lumvex::cli {
namespace {

std::vector<std::string_view> splitPath(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::vector<std::string_view> segments;
  if (path.empty()) return segments;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    // At the last segment `slash` is npos, so the count is larger than what is left and substr
    // stops at the end: "mod/sodium" gives "mod", then "sodium". The segments are views into
    // `path`, so its text must outlive them.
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
  // An address typed without a scheme gets one here; otherwise the next check would take it for a
  // slug.
  if (text.starts_with(bare) || text.starts_with(www)) text = "https://" + text;
  if (text.find("://") == std::string::npos) return NormalizedReference{std::move(text), false};

  auto url = http::ParseURL(text);
  if (!url) return Fail(Error::Wrap(fmt::format("invalid project URL {}", quote(text)), std::move(url).error()));
  // IPv6 hosts come back in brackets, like a typed one; no web host is one.
  const std::string host = AsciiLower(url->host);
  if (host != webHost && host != "www." + std::string(webHost)) {
    return Fail(fmt::format("unsupported project URL host {}", quote(url->host)));
  }
  const auto segments = splitPath(url->path);
  // Slashes inside the path are not merged, so "/mod//sodium" has an empty second segment and is
  // refused.
  if (segments.size() < 2 || segments[1].empty()) {
    return Fail(fmt::format("modrinth URL {} does not contain a project reference", quote(text)));
  }
  return NormalizedReference{std::string(segments[1]), true};
}

PinnedReference splitPinnedVersion(std::string_view argument) {
  const std::size_t at = argument.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == argument.size() ||
      argument.find('/', at) != std::string_view::npos) {
    return {std::string(argument), ""};
  }
  return {std::string(argument.substr(0, at)), std::string(argument.substr(at + 1))};
}

}  // namespace lumvex::cli
