#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "journeys.h"
#include "support/binary_runner.h"

namespace lumvex::testing {

// Runs command lines through the built binary, as a child process in the
// working directory: what only a real process shows, such as which stream
// a line goes to and the exit code.
class BuiltBinary : public CommandRunner {
 public:
  FakeModrinth& Modrinth() override { return modrinth_; }
  CommandResult Run(const std::vector<std::string>& args, const std::string& input) override {
    const ProcessResult result = RunLumvex(args, std::filesystem::current_path(), input);
    return {result.out, result.err, result.exitCode};
  }

 private:
  FakeModrinth modrinth_{kBuildApiPort};
};

}  // namespace lumvex::testing
