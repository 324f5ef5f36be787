/*
 * Checks that a raw status line and a Response give the same display text: the code followed by
 * the phrase that was sent, or by the standard phrase when none was sent or it is unusable. A code
 * without a standard phrase stands alone.
 */
#include "http/status_line.h"

#include "http/response.h"

#include <gtest/gtest.h>

namespace lumvex::http {
namespace {

TEST(StatusText, FromStatusLine) {
  struct Case {
    std::string_view statusLine;
    long code;
    std::string_view want;
  };
  for (const Case& c : std::vector<Case>{
           {"HTTP/1.1 404 Not Found\r\n", 404, "404 Not Found"},
           {"HTTP/1.0 503 Slow Down Please\r\n", 503, "503 Slow Down Please"},
           {"HTTP/2 404 \r\n", 404, "404 Not Found"},  // HTTP/2 has no reason phrase
           {"HTTP/1.1 410\r\n", 410, "410 Gone"},
           {"HTTP/1.1 599 \r\n", 599, "599"},
           {"HTTP/1.1 404 \x1b]0;owned\a\r\n", 404, "404 Not Found"},  // control codes never reach the console
       }) {
    EXPECT_EQ(StatusText(c.code, ReasonPhrase(c.statusLine)), c.want) << c.statusLine;
  }
}

TEST(Response, StatusLineUsesTheStandardPhraseWhenNoneWasSent) {
  // HTTP/2 status lines carry no reason phrase.
  EXPECT_EQ((Response{.status = 404}).StatusLine(), "404 Not Found");
  EXPECT_EQ((Response{.status = 503, .reason = "Down For Maintenance"}).StatusLine(), "503 Down For Maintenance");
  // No standard phrase exists for 599, so the text ends at the code, without a trailing space.
  EXPECT_EQ((Response{.status = 599}).StatusLine(), "599");
}

}  // namespace
}  // namespace lumvex::http
