#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace lumvex::testing {

// Starts lumvex with `args` in `dir` and confirms its plan once it asks.
std::unique_ptr<LumvexProcess> ConfirmedRun(const std::vector<std::string>& args, const std::filesystem::path& dir);

// How long a confirmed run takes here, from the answer until `done` holds
// (asked again when the run removes a directory while `done` lists it);
// the run must then end well. The window a signal is sent within.
std::chrono::microseconds TimeConfirmedRun(const std::vector<std::string>& args, const std::filesystem::path& dir,
                                           const std::function<bool()>& done);

// Confirms a run and sends it `signal` at a random moment of `window`;
// returns once the process has ended.
ProcessResult SignalConfirmedRun(const std::vector<std::string>& args, const std::filesystem::path& dir, int signal,
                                 std::chrono::microseconds window, std::mt19937& random);

}  // namespace lumvex::testing
