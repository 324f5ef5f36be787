/*
 * Checks that an error keeps its message order and its cause through wrapping, and that the try
 * macros hand a failure on to the caller.
 */
#include "base/error.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

TEST(Error, WrapKeepsMessageOrderAndCauseReachable) {
  Error api = Error::Api({"not_found", "the requested project was not found", 404},
                         "modrinth API: not_found: the requested project was not found");
  // Two layers of wrapping, so the search for the API error has to go deeper than the direct
  // cause.
  Error outer = Error::Wrap("resolve dependency of \"A\"", Error::Wrap("resolve dependency of \"B\"", api));
  EXPECT_EQ(outer.Message(),
            "resolve dependency of \"A\": resolve dependency of \"B\": modrinth API: not_found: "
            "the requested project was not found");
  ASSERT_NE(outer.FindApiError(), nullptr);
  EXPECT_EQ(outer.FindApiError()->code, "not_found");
  EXPECT_EQ(outer.HttpStatus(), 404);
}

// A status can be known without an API error body. An error with neither gives no value, not a
// status of zero.
TEST(Error, HttpStatusWithoutApiBody) {
  Error e = Error::Wrap("context", Error::Http(404, "modrinth API returned 404 Not Found"));
  EXPECT_EQ(e.FindApiError(), nullptr);
  EXPECT_EQ(e.HttpStatus(), 404);
  EXPECT_FALSE(Error("plain").HttpStatus().has_value());
}

TEST(Error, NotExistIsFoundThroughWrapping) {
  Error missing = Error::FromErrno("open ./lumvex.toml", ENOENT);
  EXPECT_EQ(missing.Message(), "open ./lumvex.toml: No such file or directory");
  EXPECT_TRUE(Error::Wrap("inspect", missing).IsNotExist());
  EXPECT_FALSE(Error::FromErrno("open", EACCES).IsNotExist());
  // The kind comes from the cause and not from the wording, so a message that merely says so does
  // not match.
  EXPECT_FALSE(Error("does not exist").IsNotExist());
}

TEST(Error, WithCauseUsesTheGivenMessage) {
  // The cause's own text "x" does not show up in the message, yet its error code can still be
  // matched.
  Error e = Error::WithCause("save lock: disk full; restore manifest: denied", Error::FromErrno("x", EACCES));
  EXPECT_EQ(e.Message(), "save lock: disk full; restore manifest: denied");
  EXPECT_TRUE(e.Is(std::errc::permission_denied));
}

Result<int> half(int n) {
  if (n % 2 != 0) return Fail("odd");
  return n / 2;
}

Result<int> quarter(int n) {
  LUMVEX_TRY_ASSIGN(int h, half(n));
  LUMVEX_TRY_ASSIGN(int q, half(h));
  return q;
}

// 8 is halved to 4 and then 2. 6 is halved to 3, where the second step fails, and quarter returns
// that error unchanged.
TEST(Error, TryMacrosPropagate) {
  EXPECT_EQ(quarter(8).value(), 2);
  EXPECT_EQ(quarter(6).error().Message(), "odd");
}

}  // namespace
}  // namespace lumvex
