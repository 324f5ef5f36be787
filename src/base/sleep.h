#pragma once

#include <chrono>
#include <stop_token>

namespace lumvex {

// Waits for `duration`, or less when a stop is requested on `stop`. Returns
// false when the wait ended because of the stop request.
bool SleepFor(std::stop_token stop, std::chrono::milliseconds duration);

}  // namespace lumvex
