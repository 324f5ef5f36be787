#pragma once

// Whole sessions with the program as a user goes through them, checked byte
// for byte: both console streams, exit codes, lumvex.toml, lumvex.lock and
// the install directories. Each journey makes its own project directory the
// working directory and runs its command lines through a CommandRunner, so
// the same journey serves in this process and through the built binary.

#include <string>
#include <vector>

#include "support/fake_modrinth.h"
#include "support/run_in_process.h"
#include "support/shown_path.h"

namespace lumvex::testing {

class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  // The service the commands talk to.
  virtual FakeModrinth& Modrinth() = 0;
  // Runs one command line in the working directory with `input` as its
  // standard input.
  virtual CommandResult Run(const std::vector<std::string>& args, const std::string& input) = 0;
  // A project path ("mods/a.jar") as the program under test shows it: with
  // its platform's separator, by default the one of the platform the tests
  // run on.
  virtual std::string Shown(std::string path) const { return ShownPath(std::move(path)); }
};

// init, then add of a mod with two required dependencies, one of them
// pinned in the manifest.
void InitThenAddWithDependencies(CommandRunner& runner);
// add by a page address without scheme, then the same again: all reused.
void AddByPageAddressTwice(CommandRunner& runner);
// search answering the query and the number, then a search without hits.
void SearchInteractivelyThenWithoutHits(CommandRunner& runner);
// scan of two known files and one the service does not know.
void ScanPastAnUnknownFile(CommandRunner& runner);
// A declined plan and a failing download leave the project as it was.
void DeclinedPlanAndFailedDownloadChangeNothing(CommandRunner& runner);
// add on one machine; on another, install from the manifest and the lock,
// doctor finding a missing and a changed file, doctor --fix, an install
// of a lock that drops a project, and one whose digest is not published.
void InstallOnAnotherMachineThenRepairAndPrune(CommandRunner& runner);

// outdated, then update of one project whose new version needs a new
// library and drops an old one, then update of the rest; an update that a
// pin blocks; declined plans.
void OutdatedThenUpdateOneThenAll(CommandRunner& runner);
// A conflict of pins that an older library solves, and two projects that
// exclude each other, refused with the reason.
void ConflictsSolvedOrExplained(CommandRunner& runner);
// A release channel: a release over a newer beta, a beta where no release
// exists, with its notice; without the channel no update to a beta.
void ChannelsKeepPacksStable(CommandRunner& runner);
// Version types kept in the lock and shown by list and outdated; after a
// change of the Minecraft version by hand, outdated offers no older version
// as an update and names the package without a version, and update moves
// down only what must, as a downgrade.
void VersionTypesAndAHandChangeOfMinecraft(CommandRunner& runner);
// remove of a dependency (refused), of a project with its orphaned library
// while a library another project needs stays, and of a local entry.
void RemoveProjectsAndALocalEntry(CommandRunner& runner);
// lumvex.toml edited by hand (one line added, one removed), sync --check,
// sync, sync --check again.
void SyncAfterHandEdit(CommandRunner& runner);

// add in one project; install of its lock in another and import of its
// pack, both from the download cache.
void ASecondProjectAndAnImportTakeTheirFilesFromTheCache(CommandRunner& runner);
// install --offline restoring deleted files from the cache; with the cache
// cleared, install --offline and doctor --fix --offline change nothing.
void OfflineRestoresFromTheCacheOrChangesNothing(CommandRunner& runner);
// A deleted file whose cached copy was altered, the service down: the file
// is downloaded again from the address the install record keeps; cache
// verify removes a damaged entry.
void ADamagedEntryIsDownloadedAgainFromTheRecordedAddress(CommandRunner& runner);

// import of a pack with files in other folders, under other names and
// switched off; sync --check, sync, install --dry-run and doctor find it as
// imported; update keeps each new version's folder and state.
void APackKeepsItsPathsThroughSyncDoctorInstallAndUpdate(CommandRunner& runner);
// disable of a mod (its file renamed, the lock and lumvex.toml changed
// together), a run that fails half way and changes nothing, then enable.
void DisableThenEnableRenamesTheFile(CommandRunner& runner);

}  // namespace lumvex::testing
