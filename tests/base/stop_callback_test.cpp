#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

namespace lumvex {
namespace {

using namespace std::chrono_literals;

// The transport drops a canceled exchange, and with it the stop callback
// that wakes it, while the canceling thread may still run that callback:
// the callback's destructor then waits for it to end. A lost wake-up there
// (the thread library's own semaphore, as Windows builds once had) hangs the
// run for good.
TEST(StopCallback, EndsWhileItRunsOnAnotherThread) {
  auto finished = std::make_shared<std::promise<void>>();
  std::thread rounds([finished] {
    for (int round = 0; round < 500; ++round) {
      std::stop_source source;
      std::optional<std::stop_callback<void (*)()>> callback;
      callback.emplace(
          source.get_token(), +[] { std::this_thread::yield(); });
      std::atomic<bool> go{false};
      std::jthread canceler([&] {
        while (!go) std::this_thread::yield();
        source.request_stop();
      });
      go = true;
      while (!source.stop_requested()) std::this_thread::yield();
      callback.reset();
    }
    finished->set_value();
  });
  const bool ended = finished->get_future().wait_for(60s) == std::future_status::ready;
  if (!ended) {
    rounds.detach();  // hung for good: leave it to the end of the process
    FAIL() << "a stop callback's destructor never returned";
  }
  rounds.join();
}

}  // namespace
}  // namespace lumvex
