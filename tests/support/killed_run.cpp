/*
 * Starts lumvex as a child process, waits for its prompt and answers yes, then either times the
 * work or interrupts it. The duration from TimeConfirmedRun can serve as the window from which
 * SignalConfirmedRun draws its moment.
 */
#include "support/killed_run.h"

#include <gtest/gtest.h>

#include <thread>

namespace lumvex::testing {

using namespace std::chrono_literals;

std::unique_ptr<LumvexProcess> ConfirmedRun(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  auto lumvex = std::make_unique<LumvexProcess>(args, dir, "");
  // A missing prompt records a failure but does not stop here, so the answer is sent anyway.
  EXPECT_TRUE(WaitUntil([&] { return lumvex->Out().ends_with("Proceed? [Y/n] "); }, 30s)) << lumvex->Out();
  lumvex->Send("y\n");
  return lumvex;
}

std::chrono::microseconds TimeConfirmedRun(const std::vector<std::string>& args, const std::filesystem::path& dir,
                                           const std::function<bool()>& done) {
  auto lumvex = ConfirmedRun(args, dir);
  // Started after the answer, so launching and planning are not counted.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitUntil(
      [&] {
        try {
          return done();
        } catch (const std::filesystem::filesystem_error&) {
          return false;
        }
      },
      30s));
  // Taken before the wait, which leaves the process's exit out of the time.
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const ProcessResult result = lumvex->Wait(30s);
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  return took;
}

ProcessResult SignalConfirmedRun(const std::vector<std::string>& args, const std::filesystem::path& dir, int signal,
                                 std::chrono::microseconds window, std::mt19937& random) {
  auto lumvex = ConfirmedRun(args, dir);
  // Both ends can be drawn: a window of 2000 sleeps from 0 to 2000 microseconds.
  std::this_thread::sleep_for(
      std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, window.count())(random)));
  lumvex->Signal(signal);
  return lumvex->Wait(30s);
}

}  // namespace lumvex::testing
