#include "modrinth/pacer.h"

#include <gtest/gtest.h>

namespace lumvex::modrinth {
namespace {

using std::chrono::milliseconds;

TEST(Pacer, ABurstThenOneEvery200Milliseconds) {
  Pacer pacer;
  const Pacer::Clock::time_point start{};
  for (int i = 0; i < Pacer::kBurst; ++i) ASSERT_EQ(pacer.Reserve(start), milliseconds(0)) << i;
  EXPECT_EQ(pacer.Reserve(start), milliseconds(200));
  EXPECT_EQ(pacer.Reserve(start), milliseconds(400));
  // Requests that waited their turn: the next one is due 200 ms after the last.
  EXPECT_EQ(pacer.Reserve(start + milliseconds(400)), milliseconds(200));
  // A quiet minute gives the whole allowance back.
  const Pacer::Clock::time_point later = start + std::chrono::minutes(2);
  for (int i = 0; i < Pacer::kBurst; ++i) ASSERT_EQ(pacer.Reserve(later), milliseconds(0)) << i;
  EXPECT_EQ(pacer.Reserve(later), milliseconds(200));
}

TEST(Pacer, TimeGivesTurnsBack) {
  Pacer pacer;
  const Pacer::Clock::time_point start{};
  for (int i = 0; i < Pacer::kBurst; ++i) pacer.Reserve(start);
  // One turn comes back every 200 ms.
  EXPECT_EQ(pacer.Reserve(start + milliseconds(200)), milliseconds(0));
  EXPECT_EQ(pacer.Reserve(start + milliseconds(250)), milliseconds(150));
}

}  // namespace
}  // namespace lumvex::modrinth
