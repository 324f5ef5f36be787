/*
 * Picks a proxy for a URL scheme out of a text list, and decides from another list whether a host
 * is reached directly. Both public functions split their list with entriesOf and lower the case of
 * what they compare in it. ProxyFromList ranks the entries by how closely they fit, while
 * BypassesProxy combines pattern matches with a default for loopback hosts.
 */
#include "base/system_proxy.h"

#include <fmt/format.h>

#include <vector>

#include "base/ascii.h"

namespace lumvex {
namespace {

// The entries are views into `list` and must not outlive it. Runs of separators are skipped whole,
// so no entry is empty.
std::vector<std::string_view> entriesOf(std::string_view list, std::string_view separators) {
  std::vector<std::string_view> entries;
  for (std::size_t start = list.find_first_not_of(separators); start != std::string_view::npos;) {
    const std::size_t end = list.find_first_of(separators, start);
    entries.push_back(list.substr(start, end == std::string_view::npos ? end : end - start));
    start = end == std::string_view::npos ? end : list.find_first_not_of(separators, end);
  }
  return entries;
}

// "host:port" as libcurl takes a proxy of `kind`; an entry that names its
// own scheme keeps it.
std::string proxyAddress(std::string_view entry, std::string_view kind) {
  if (entry.find("://") != std::string_view::npos) return std::string(entry);
  return fmt::format("{}://{}", kind, entry);
}

// `text` matched against `pattern`, where '*' stands for any run of
// characters; both in lower case.
bool matchesPattern(std::string_view pattern, std::string_view text) {
  // On a mismatch the last '*' takes one more character and matching resumes behind it. For "*ab"
  // against "aab", the first 'a' fits but 'b' does not, so the star takes that 'a' and "ab"
  // matches the rest.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;  // the last '*' seen
  std::size_t resume = 0;                     // where the text goes on after it
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool isLoopback(std::string_view host) {
  return host == "localhost" || host.starts_with("127.") || host == "[::1]" || host == "::1";
}

}  // namespace

std::optional<std::string> ProxyFromList(std::string_view list, std::string_view scheme) {
  std::optional<std::string> shared;
  std::optional<std::string> socks;
  for (std::string_view entry : entriesOf(list, "; \t\r\n")) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (!shared) shared = proxyAddress(entry, "http");
      continue;
    }
    const std::string name = AsciiLower(entry.substr(0, equals));
    const std::string_view address = entry.substr(equals + 1);
    if (address.empty()) continue;
    // Only the entry's name was lowered, so `scheme` must come in lower case.
    if (name == scheme) return proxyAddress(address, "http");
    if (name == "socks" && !socks) socks = proxyAddress(address, "socks4");
  }
  return shared ? shared : socks;
}

bool BypassesProxy(std::string_view list, std::string_view host, int port) {
  const std::string name = AsciiLower(host);
  const std::string nameAndPort = fmt::format("{}:{}", name, port);
  bool loopbackDirect = true;
  bool listed = false;
  for (std::string_view entry : entriesOf(list, ";, \t\r\n")) {
    std::string pattern = AsciiLower(entry);
    if (pattern == "<-loopback>") {
      loopbackDirect = false;
    } else if (pattern == "<local>") {
      listed = listed || name.find_first_of(".:") == std::string::npos;
    } else {
      if (const std::size_t scheme = pattern.find("://"); scheme != std::string::npos) pattern.erase(0, scheme + 3);
      // Trying both forms lets "example.com" cover every port and "example.com:8080" just that
      // one.
      listed = listed || matchesPattern(pattern, name) || matchesPattern(pattern, nameAndPort);
    }
  }
  // "<-loopback>" takes away only the default; a loopback host that another entry matches still
  // bypasses the proxy.
  return listed || (loopbackDirect && isLoopback(name));
}

}  // namespace lumvex
