#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "prompt/console.h"

namespace lumvex::cli {

// Builds the command tree, runs one command line (without the program name)
// and reports a failure as "Unexpected error: <message>" on the output.
// Returns the process exit code.
int Run(const std::vector<std::string>& args, prompt::Console& console, const RunOptions& options);

// Runs `command` and reports how it ended: nothing on success (its exit
// code); for an error, or an exception that escaped it, the line
// "Unexpected error: <message>" with control characters escaped (exit code
// 2). Both console streams are flushed.
int ReportOutcome(prompt::Console& console, const std::function<Result<int>()>& command);

}  // namespace lumvex::cli
