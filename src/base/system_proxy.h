#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumvex {

// The proxy the system's settings name for requests to the origin of `url`,
// as libcurl takes it ("http://host:port", "socks4://host:port"); none for a
// direct connection. On Windows these are the user's Internet settings: an
// auto-config script, found by auto-detection or named, and else the manual
// proxy with its bypass list. A proxy variable (http_proxy, https_proxy,
// all_proxy) is explicit and wins: then the answer is none and libcurl reads
// the variables itself, as it always does on POSIX, where the variables are
// the system's setting and the answer is always none. A look-up may run a
// script and wait for the network, so callers keep its answer per origin.
std::optional<std::string> SystemProxyFor(const std::string& url);

// The proxy a Windows proxy list names for `scheme`: "host:port" serves every
// scheme, "http=host:port;https=host:port;socks=host:port" one each (entries
// separated by ';' or white space). A scheme's own entry comes before a
// shared one, and SOCKS (version 4, as Windows speaks it) last; the first of
// several alike is taken. An entry without a scheme of its own is an HTTP
// proxy. None when the list names nothing for `scheme`.
std::optional<std::string> ProxyFromList(std::string_view list, std::string_view scheme);

// Whether a Windows bypass list ("*.corp.example;10.*;<local>") sends
// requests to `host` on `port` direct. Entries are separated by ';', ',' or
// white space, case is ignored, '*' matches any run of characters and an
// entry may name a scheme ("http://...", ignored) and a port ("host:8080");
// "<local>" matches host names without a dot. Loopback ("localhost",
// 127.*, [::1]) is always direct unless the list holds "<-loopback>".
bool BypassesProxy(std::string_view list, std::string_view host, int port);

}  // namespace lumvex
