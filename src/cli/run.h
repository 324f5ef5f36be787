#pragma once

#include <string>
#include <vector>

#include "cli/command.h"
#include "prompt/console.h"

namespace lumvex::cli {

inline constexpr int kExitFailure = 2;

// Builds the command tree, runs one command line (without the program name)
// and reports a failure as "Unexpected error: <message>" on the output.
// Returns the process exit code.
int Run(const std::vector<std::string>& args, prompt::Console& console, const RunOptions& options);

}  // namespace lumvex::cli
