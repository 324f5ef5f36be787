#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/run.h"

namespace lumvex::testing {

struct CommandResult {
  std::string out;
  std::string err;
  int exitCode = -1;
};

// Runs one command line through the command tree in this process, with a
// console over string streams holding `input`.
inline CommandResult RunInProcess(const std::vector<std::string>& args, const std::string& input = "",
                                  const cli::RunOptions& options = cli::DefaultRunOptions()) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  prompt::Console console(in, out, err);
  const int code = cli::Run(args, console, options);
  return {out.str(), err.str(), code};
}

}  // namespace lumvex::testing
