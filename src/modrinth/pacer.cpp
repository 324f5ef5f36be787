#include "modrinth/pacer.h"

#include <algorithm>

namespace lumvex::modrinth {

std::chrono::milliseconds Pacer::Reserve(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const Clock::time_point full = std::max(full_.value_or(now), now);
  // The turn comes once no more than kBurst - 1 intervals are still owed.
  const Clock::time_point turn = full - (kBurst - 1) * kInterval;
  full_ = full + kInterval;
  if (turn <= now) return std::chrono::milliseconds(0);
  return std::chrono::ceil<std::chrono::milliseconds>(turn - now);
}

}  // namespace lumvex::modrinth
