/*
 * Builds the final URL string of a request. buildURL works on copies of the path and the query, so
 * the request itself stays unchanged: it fills the placeholders, merges the encoder's entries,
 * joins base and path, then appends the encoded query. Path values and query parts share one
 * percent-encoder and differ in the characters they keep and in how a space is written.
 */
#include "modrinth/request.h"

#include <fmt/format.h>

#include "base/quote.h"

namespace lumvex::modrinth {
namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

// Works on bytes, so a multi-byte UTF-8 character gives one escape per byte: "é" (C3 A9) becomes
// "%C3%A9".
template <class KeepAsIs>
std::string percentEncode(std::string_view value, KeepAsIs keepAsIs, bool spaceAsPlus) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (keepAsIs(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ' && spaceAsPlus) {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// expanded again and the loop ends.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

std::string encodeQuery(const QuerySet& query) {
  std::string out;
  for (const auto& [key, values] : query) {
    for (const std::string& value : values) {
      if (!out.empty()) out += '&';
      out += escapeQueryComponent(key);
      out += '=';
      out += escapeQueryComponent(value);
    }
  }
  return out;
}

}  // namespace

std::string escapePathSegment(std::string_view value) {
  return percentEncode(
      value,
      [](unsigned char c) {
        // '/', '?' and '%' are not kept, so a value such as "a/b" becomes "a%2Fb" and stays within
        // one segment.
        return isUnreserved(c) || c == '$' || c == '&' || c == '+' || c == ':' || c == '=' || c == '@';
      },
      false);
}

std::string escapeQueryComponent(std::string_view value) { return percentEncode(value, isUnreserved, true); }

Result<std::string> buildURL(const RequestData& request, std::string_view baseURL) {
  std::string path = request.path;
  for (const auto& [name, value] : request.pathParams) {
    std::string placeholder = "{" + name + "}";
    if (path.find(placeholder) == std::string::npos) {
      return Fail(fmt::format("path parameter {} not found in {}", quote(name), quote(request.path)));
    }
    // Escaping also encodes braces, so a value can neither form another placeholder nor trip the
    // check for leftover '{' below.
    replaceAll(path, placeholder, escapePathSegment(value));
  }
  if (path.find('{') != std::string::npos) {
    return Fail(fmt::format("not all path parameters were provided: {}", quote(path)));
  }

  QuerySet query = request.query;
  if (request.queryEncoder) {
    LUMVEX_TRY_ASSIGN(QuerySet encoded, request.queryEncoder());
    // Each encoded value replaces the key's entry, so the last one stays.
    for (auto& [key, values] : encoded) {
      // This also displaces what request.query held under the key; a key the encoder returns
      // without values leaves that entry alone.
      for (std::string& value : values) query[key] = {std::move(value)};
    }
  }

  std::string_view base = baseURL;
  while (base.ends_with('/')) base.remove_suffix(1);
  std::string_view relative = path;
  while (relative.starts_with('/')) relative.remove_prefix(1);

  std::string url = fmt::format("{}/{}", base, relative);
  // A key without values writes nothing, and then no '?' either.
  if (std::string encodedQuery = encodeQuery(query); !encodedQuery.empty()) {
    url += '?';
    url += encodedQuery;
  }
  return url;
}

}  // namespace lumvex::modrinth
