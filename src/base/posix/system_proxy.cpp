#include "base/system_proxy.h"

namespace lumvex {

// libcurl reads the proxy variables itself.
std::optional<std::string> SystemProxyFor(const std::string&) { return std::nullopt; }

}  // namespace lumvex
