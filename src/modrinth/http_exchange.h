#pragma once

#include <boost/json/value.hpp>

#include "base/error.h"
#include "http/response.h"

namespace lumvex::modrinth {

// An API response: the head, and the one JSON value at the start of the
// body, decoded while the body was read, or why there is none. What follows
// the value is not examined.
struct HttpResponse : http::Response {
  Result<boost::json::value> body;
};

}  // namespace lumvex::modrinth
