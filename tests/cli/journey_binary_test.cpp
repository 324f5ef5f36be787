/*
 * Runs the shared journeys through `BuiltBinary`, so what they check in process is also checked on
 * the program as built. Each test makes its own runner and hands it to one journey, which supplies
 * the command lines and makes the assertions; the suites differ only in the runner. The
 * page-address and interactive-search journeys have no test here and run in process only.
 */
#include <gtest/gtest.h>

#include "built_binary.h"

namespace lumvex::testing {
namespace {

TEST(JourneyBinary, InitThenAddWithDependencies) {
  BuiltBinary runner;
  // Keep the journey as the last statement of a test: a failed ASSERT_ inside it returns from the
  // journey function only, so statements placed after the call would still run.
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

TEST(JourneyBinary, ConflictsSolvedOrExplained) {
  BuiltBinary runner;
  ConflictsSolvedOrExplained(runner);
}

TEST(JourneyBinary, ChannelsKeepPacksStable) {
  BuiltBinary runner;
  ChannelsKeepPacksStable(runner);
}

TEST(JourneyBinary, VersionTypesAndAHandChangeOfMinecraft) {
  BuiltBinary runner;
  VersionTypesAndAHandChangeOfMinecraft(runner);
}

TEST(JourneyBinary, RemoveProjectsAndALocalEntry) {
  BuiltBinary runner;
  RemoveProjectsAndALocalEntry(runner);
}

TEST(JourneyBinary, SyncAfterHandEdit) {
  BuiltBinary runner;
  SyncAfterHandEdit(runner);
}

TEST(JourneyBinary, ASecondProjectAndAnImportTakeTheirFilesFromTheCache) {
  BuiltBinary runner;
  ASecondProjectAndAnImportTakeTheirFilesFromTheCache(runner);
}

TEST(JourneyBinary, OfflineRestoresFromTheCacheOrChangesNothing) {
  BuiltBinary runner;
  OfflineRestoresFromTheCacheOrChangesNothing(runner);
}

TEST(JourneyBinary, ADamagedEntryIsDownloadedAgainFromTheRecordedAddress) {
  BuiltBinary runner;
  ADamagedEntryIsDownloadedAgainFromTheRecordedAddress(runner);
}

TEST(JourneyBinary, APackKeepsItsPathsThroughSyncDoctorInstallAndUpdate) {
  BuiltBinary runner;
  APackKeepsItsPathsThroughSyncDoctorInstallAndUpdate(runner);
}

TEST(JourneyBinary, DisableThenEnableRenamesTheFile) {
  BuiltBinary runner;
  DisableThenEnableRenamesTheFile(runner);
}

}  // namespace
}  // namespace lumvex::testing
