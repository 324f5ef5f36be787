#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumvex::testing {

struct ProcessResult {
  std::string out;
  std::string err;
  int exitCode = -1;
};

// Runs the built lumvex binary as a child process in `dir`, with `input` as
// its standard input, and collects both output streams and the exit code.
ProcessResult RunLumvex(const std::vector<std::string>& args, const std::filesystem::path& dir,
                        const std::string& input = "");

}  // namespace lumvex::testing
