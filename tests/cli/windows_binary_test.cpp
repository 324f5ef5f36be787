#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "journeys.h"
#include "support/binary_runner.h"

namespace lumvex::testing {
namespace {

// Runs command lines through lumvex.exe, the Windows build, under Wine: the
// same journeys as the Linux binary, with the same transcripts and files.
class WindowsBinary : public CommandRunner {
 public:
  FakeModrinth& Modrinth() override { return modrinth_; }
  CommandResult Run(const std::vector<std::string>& args, const std::string& input) override {
    std::vector<std::string> command{"wine", LUMVEX_WINDOWS_EXE};
    command.insert(command.end(), args.begin(), args.end());
    const ProcessResult result = RunProgram(command, std::filesystem::current_path(), input);
    return {result.out, result.err, result.exitCode};
  }
  std::string Shown(std::string path) const override {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }

 private:
  FakeModrinth modrinth_{LUMVEX_WINDOWS_API_PORT};
};

TEST(WindowsBinary, InitThenAddWithDependencies) {
  WindowsBinary runner;
  InitThenAddWithDependencies(runner);
}

TEST(WindowsBinary, SearchInteractivelyThenWithoutHits) {
  WindowsBinary runner;
  SearchInteractivelyThenWithoutHits(runner);
}

TEST(WindowsBinary, ScanPastAnUnknownFile) {
  WindowsBinary runner;
  ScanPastAnUnknownFile(runner);
}

TEST(WindowsBinary, DeclinedPlanAndFailedDownloadChangeNothing) {
  WindowsBinary runner;
  DeclinedPlanAndFailedDownloadChangeNothing(runner);
}

TEST(WindowsBinary, InstallOnAnotherMachineThenRepairAndPrune) {
  WindowsBinary runner;
  InstallOnAnotherMachineThenRepairAndPrune(runner);
}

TEST(WindowsBinary, OutdatedThenUpdateOneThenAll) {
  WindowsBinary runner;
  OutdatedThenUpdateOneThenAll(runner);
}

TEST(WindowsBinary, RemoveProjectsAndALocalEntry) {
  WindowsBinary runner;
  RemoveProjectsAndALocalEntry(runner);
}

TEST(WindowsBinary, SyncAfterHandEdit) {
  WindowsBinary runner;
  SyncAfterHandEdit(runner);
}

}  // namespace
}  // namespace lumvex::testing
