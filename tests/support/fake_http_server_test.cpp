#include "support/fake_http_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace lumvex::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// The binary tests serve on the fixed port their binary was built with: a
// second server there must be refused, not handed half the connections, and
// the next test's server must get the port back at once.
TEST(FakeHttpServerTest, AFixedPortHoldsOneServerAndIsFreeAgainWhenItEnds) {
  std::optional<FakeHttpServer> first(std::in_place);
  const int port = first->Port();
  first->Server().Get("/",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("one", "text/plain"); });
  EXPECT_THAT([port] { FakeHttpServer second(port); },
              ThrowsMessage<std::runtime_error>(HasSubstr("cannot bind 127.0.0.1:" + std::to_string(port))));

  // The server closes the connection first, so its end waits in TIME_WAIT.
  httplib::Client client("127.0.0.1", port);
  const httplib::Result answer = client.Get("/", {{"Connection", "close"}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "one");
  first.reset();

  FakeHttpServer next(port);
  EXPECT_EQ(next.Port(), port);
}

}  // namespace
}  // namespace lumvex::testing
