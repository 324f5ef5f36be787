/*
 * Checks where a redirect may lead: from https only to https, from plain http to either.
 * CheckRedirect() judges one pair of addresses, and RedirectProtocols() states the same rule as a
 * comma-separated protocol list for a starting address, so the two have to agree.
 */
#include "http/redirect.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvex::http {
namespace {

TEST(Redirect, WhatWasAskedOverHttpsStaysOnHttps) {
  struct Case {
    std::string from;
    std::string to;
    std::string error;  // empty: allowed
  };
  // Schemes compare without regard to case, on both sides, while the error quotes the target just
  // as it was written. The host plays no part: changing it is allowed, and keeping it does not
  // excuse a step down to http.
  const Case cases[] = {
      {"https://cdn.modrinth.com/a.jar", "https://github.com/a.jar", ""},
      {"HTTPS://cdn.modrinth.com/a.jar", "hTTps://other.example/a.jar", ""},
      {"https://cdn.modrinth.com/a.jar", "http://cdn.modrinth.com/a.jar",
       "\"http://cdn.modrinth.com/a.jar\" is not https"},
      {"https://cdn.modrinth.com/a.jar", "HTTP://other.example/a.jar", "\"HTTP://other.example/a.jar\" is not https"},
      {"https://cdn.modrinth.com/a.jar", "ftp://other.example/a.jar", "\"ftp://other.example/a.jar\" is not https"},
      {"http://127.0.0.1:8080/a.jar", "http://localhost:8080/a.jar", ""},
      {"http://127.0.0.1:8080/a.jar", "https://localhost/a.jar", ""},
  };
  for (const Case& c : cases) {
    const auto checked = CheckRedirect(c.from, c.to);
    if (c.error.empty()) {
      EXPECT_TRUE(checked.has_value()) << c.from << " -> " << c.to;
    } else {
      ASSERT_FALSE(checked.has_value()) << c.from << " -> " << c.to;
      EXPECT_EQ(checked.error().Message(), c.error);
    }
  }
  EXPECT_STREQ(RedirectProtocols("https://cdn.modrinth.com/a.jar"), "https");
  EXPECT_STREQ(RedirectProtocols("http://127.0.0.1/a.jar"), "http,https");
}

}  // namespace
}  // namespace lumvex::http
