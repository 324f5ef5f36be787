#include "install/order.h"

#include <gtest/gtest.h>

namespace lumvex::install {
namespace {

TEST(OrderRequestedProjects, CountingWalk) {
  struct Case {
    std::vector<std::string> ids;
    std::vector<std::vector<std::size_t>> requirements;  // positions each one requires
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"B", "A"}, {{}, {0}}, {"A", "B"}},                 // A requires B
      {{"A", "B", "C"}, {{}, {}, {0}}, {"B", "C", "A"}},   // C requires A
      {{"A", "B"}, {{1}, {0}}, {"A", "B"}},                // a cycle keeps the given order
      {{"A", "B", "C"}, {{1}, {0}, {}}, {"C", "A", "B"}},  // the cycle waits for the rest
      {{"A", "B"}, {{}, {}}, {"A", "B"}},
      {{"A"}, {{0}}, {"A"}},                               // requires itself
      {{"A", "B", "C"}, {{}, {2}, {0}}, {"B", "C", "A"}},  // a chain: B needs C needs A
  };
  for (const auto& c : cases) {
    EXPECT_EQ(orderByRequirements(c.ids, c.requirements), c.expected);
  }
}

}  // namespace
}  // namespace lumvex::install
