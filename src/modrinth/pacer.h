#pragma once

#include <chrono>
#include <mutex>
#include <optional>

namespace lumvex::modrinth {

// Keeps the client under the service's limit the way the service's own
// limiter counts (a GCRA: a burst of 300 requests, then one more every
// kInterval, 300 a minute). It spends at most kBurst of the burst: the rest
// covers requests that reach the service sooner after each other than they
// left. Requests from several threads share it.
class Pacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kInterval{200};
  static constexpr int kServiceBurst = 300;
  static constexpr int kBurst = kServiceBurst - 10;

  // Takes the next request's turn and says how long after `now` it may go.
  std::chrono::milliseconds Reserve(Clock::time_point now);

 private:
  std::mutex mutex_;
  // When the allowance would be whole again with no further request.
  std::optional<Clock::time_point> full_;
};

}  // namespace lumvex::modrinth
