#pragma once

#include <boost/json/value.hpp>

#include <concepts>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace lumvex::modrinth {

// Query entries: key to values. Keys iterate in ascending byte order, the
// order in which they are written into a URL.
using QuerySet = std::map<std::string, std::vector<std::string>>;

// A parameter record that turns itself into query entries.
template <class E>
concept QueryParamsEncoder = requires(const E& encoder) {
  { encoder.Encode() } -> std::same_as<Result<QuerySet>>;
};

// What an API call sends, apart from the response type it expects.
struct RequestData {
  std::string method = "GET";
  // Relative to the base URL, with "{name}" placeholders filled from pathParams.
  std::string path;
  std::optional<boost::json::value> body;
  // Placeholder name to raw (unescaped) value.
  std::map<std::string, std::string> pathParams;
  QuerySet query;
  // Further query entries, computed when the URL is built; a failure stops
  // the call before anything is sent.
  std::function<Result<QuerySet>()> queryEncoder;
};

// An API call whose answer decodes into T.
template <class T>
struct Request : RequestData {};

// The full URL of a request: placeholders replaced by their escaped values,
// the encoder's entries merged into the query, the path joined to baseURL
// with exactly one slash, and the query appended in key order.
Result<std::string> buildURL(const RequestData& request, std::string_view baseURL);

// `value` escaped as one URL path segment.
std::string escapePathSegment(std::string_view value);
// `value` escaped as a query key or value (space becomes '+').
std::string escapeQueryComponent(std::string_view value);

}  // namespace lumvex::modrinth
