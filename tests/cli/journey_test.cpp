/*
 * Runs the journeys through `InProcess`, a runner that calls the command tree directly instead of
 * starting a program. A test builds the runner and passes it to one journey, which fills the fake
 * service through `Modrinth()` and then issues its command lines through `Run()`. Both reach the
 * same service object, so what a journey publishes is what the commands find.
 */
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "journeys.h"

namespace lumvex::testing {
namespace {

// Runs command lines through the command tree in this process.
class InProcess : public CommandRunner {
 public:
  // Returned by reference because journeys change the service between runs: they add versions,
  // override a response or clear the recorded requests, and the next `Run()` has to meet that
  // state.
  FakeModrinth& Modrinth() override { return modrinth_; }
  // The options are built anew for each command line but always from the same `modrinth_`, so
  // requests of successive runs collect in one record until a journey clears it.
  CommandResult Run(const std::vector<std::string>& args, const std::string& input) override {
    return RunInProcess(args, input, OptionsFor(modrinth_));
  }

 private:
  // Lives as long as the runner, which is local to one test, so no catalogue, override or recorded
  // request passes from one test to the next.
  FakeModrinth modrinth_;
};

TEST(Journey, InitThenAddWithDependencies) {
  InProcess runner;
  InitThenAddWithDependencies(runner);
}

TEST(Journey, AddByPageAddressTwice) {
  InProcess runner;
  AddByPageAddressTwice(runner);
}

TEST(Journey, SearchInteractivelyThenWithoutHits) {
  InProcess runner;
  SearchInteractivelyThenWithoutHits(runner);
}

TEST(Journey, ScanPastAnUnknownFile) {
  InProcess runner;
  ScanPastAnUnknownFile(runner);
}

TEST(Journey, DeclinedPlanAndFailedDownloadChangeNothing) {
  InProcess runner;
  DeclinedPlanAndFailedDownloadChangeNothing(runner);
}

TEST(Journey, InstallOnAnotherMachineThenRepairAndPrune) {
  InProcess runner;
  InstallOnAnotherMachineThenRepairAndPrune(runner);
}

TEST(Journey, OutdatedThenUpdateOneThenAll) {
  InProcess runner;
  OutdatedThenUpdateOneThenAll(runner);
}

TEST(Journey, ConflictsSolvedOrExplained) {
  InProcess runner;
  ConflictsSolvedOrExplained(runner);
}

TEST(Journey, ChannelsKeepPacksStable) {
  InProcess runner;
  ChannelsKeepPacksStable(runner);
}

TEST(Journey, VersionTypesAndAHandChangeOfMinecraft) {
  InProcess runner;
  VersionTypesAndAHandChangeOfMinecraft(runner);
}

TEST(Journey, RemoveProjectsAndALocalEntry) {
  InProcess runner;
  RemoveProjectsAndALocalEntry(runner);
}

TEST(Journey, SyncAfterHandEdit) {
  InProcess runner;
  SyncAfterHandEdit(runner);
}

TEST(Journey, ASecondProjectAndAnImportTakeTheirFilesFromTheCache) {
  InProcess runner;
  ASecondProjectAndAnImportTakeTheirFilesFromTheCache(runner);
}

TEST(Journey, OfflineRestoresFromTheCacheOrChangesNothing) {
  InProcess runner;
  OfflineRestoresFromTheCacheOrChangesNothing(runner);
}

TEST(Journey, ADamagedEntryIsDownloadedAgainFromTheRecordedAddress) {
  InProcess runner;
  ADamagedEntryIsDownloadedAgainFromTheRecordedAddress(runner);
}

TEST(Journey, APackKeepsItsPathsThroughSyncDoctorInstallAndUpdate) {
  InProcess runner;
  APackKeepsItsPathsThroughSyncDoctorInstallAndUpdate(runner);
}

TEST(Journey, DisableThenEnableRenamesTheFile) {
  InProcess runner;
  DisableThenEnableRenamesTheFile(runner);
}

}  // namespace
}  // namespace lumvex::testing
