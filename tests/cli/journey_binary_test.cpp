#include <gtest/gtest.h>

#include <filesystem>

#include "journeys.h"
#include "support/binary_runner.h"

namespace lumvex::testing {
namespace {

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

TEST(JourneyBinary, InitThenAddWithDependencies) {
  BuiltBinary runner;
  InitThenAddWithDependencies(runner);
}

TEST(JourneyBinary, ScanPastAnUnknownFile) {
  BuiltBinary runner;
  ScanPastAnUnknownFile(runner);
}

TEST(JourneyBinary, DeclinedPlanAndFailedDownloadChangeNothing) {
  BuiltBinary runner;
  DeclinedPlanAndFailedDownloadChangeNothing(runner);
}

TEST(JourneyBinary, InstallOnAnotherMachineThenRepairAndPrune) {
  BuiltBinary runner;
  InstallOnAnotherMachineThenRepairAndPrune(runner);
}

TEST(JourneyBinary, OutdatedThenUpdateOneThenAll) {
  BuiltBinary runner;
  OutdatedThenUpdateOneThenAll(runner);
}

TEST(JourneyBinary, RemoveProjectsAndALocalEntry) {
  BuiltBinary runner;
  RemoveProjectsAndALocalEntry(runner);
}

TEST(JourneyBinary, SyncAfterHandEdit) {
  BuiltBinary runner;
  SyncAfterHandEdit(runner);
}

}  // namespace
}  // namespace lumvex::testing
