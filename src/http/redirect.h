#pragma once

#include <string_view>

#include "base/error.h"

namespace lumvex::http {

// Whether a request to `from` may be redirected to `to`: what was asked for
// over https is never answered over plain http, where anyone on the way
// could change or read it.
Result<void> CheckRedirect(std::string_view from, std::string_view to);

// The schemes, as libcurl lists them, that redirects of a request to `from`
// may lead to by that rule.
const char* RedirectProtocols(std::string_view from);

}  // namespace lumvex::http
