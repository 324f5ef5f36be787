/*
 * Two tables of cases drive two functions that work on plain text: ProxyFromList picks the proxy
 * for a scheme, and BypassesProxy decides whether a host and port are reached directly. Each case
 * passes its own list, so the result does not depend on the settings of the machine. A failing
 * case prints its list and input, which is how its row is found.
 */
#include "base/system_proxy.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

TEST(ProxyFromList, TakesTheSchemesOwnEntryThenASharedOneThenSocks) {
  struct Case {
    std::string list;
    std::string scheme;
    std::optional<std::string> proxy;
  };
  const Case cases[] = {
      {"proxy.corp:8080", "https", "http://proxy.corp:8080"},
      {"proxy.corp:8080", "http", "http://proxy.corp:8080"},
      {"http=plain:80;https=secure:443", "https", "http://secure:443"},
      {"http=plain:80;https=secure:443", "http", "http://plain:80"},
      {"HTTPS=secure:443", "https", "http://secure:443"},
      {"http=plain:80", "https", std::nullopt},
      {"http=plain:80 shared:3128", "https", "http://shared:3128"},
      {"https=secure:443;shared:3128", "https", "http://secure:443"},
      {"socks=tunnel:1080", "https", "socks4://tunnel:1080"},
      {"socks=tunnel:1080;shared:3128", "http", "http://shared:3128"},
      {"https=secure:443;socks=tunnel:1080", "https", "http://secure:443"},
      {"https=socks5://tunnel:1080", "https", "socks5://tunnel:1080"},
      {"first:1;second:2", "https", "http://first:1"},
      {"https=first:1;https=second:2", "https", "http://first:1"},
      {" ; https=;  shared:3128 ;", "https", "http://shared:3128"},
      {"", "https", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProxyFromList(c.list, c.scheme), c.proxy) << c.list << " for " << c.scheme;
  }
}

TEST(BypassesProxy, MatchesEntriesLocalNamesAndLoopback) {
  struct Case {
    std::string list;
    std::string host;
    int port;
    bool direct;
  };
  const Case cases[] = {
      {"", "api.modrinth.com", 443, false},
      {"api.modrinth.com", "api.modrinth.com", 443, true},
      {"API.Modrinth.COM", "api.modrinth.com", 443, true},
      {"modrinth.com", "api.modrinth.com", 443, false},
      {"*.modrinth.com", "api.modrinth.com", 443, true},
      {"*.modrinth.com", "modrinth.com", 443, false},
      {"*modrinth*", "cdn.modrinth.com", 443, true},
      {"10.*", "10.1.2.3", 80, true},
      {"10.*", "110.1.2.3", 80, false},
      {"intranet;*.corp, *.lan other", "files.lan", 80, true},
      {"https://api.modrinth.com", "api.modrinth.com", 443, true},
      {"api.modrinth.com:8443", "api.modrinth.com", 443, false},
      {"api.modrinth.com:8443", "api.modrinth.com", 8443, true},
      {"<local>", "fileserver", 80, true},
      {"<local>", "files.lan", 80, false},
      {"<LOCAL>", "fileserver", 80, true},
      {"", "localhost", 80, true},
      {"", "127.0.0.1", 80, true},
      {"", "[::1]", 80, true},
      {"<-loopback>", "127.0.0.1", 80, false},
      {"<-loopback>;<local>", "localhost", 80, true},
      {"<-loopback>;127.0.0.1", "127.0.0.1", 80, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BypassesProxy(c.list, c.host, c.port), c.direct) << c.list << " for " << c.host << ":" << c.port;
  }
}

}  // namespace
}  // namespace lumvex
