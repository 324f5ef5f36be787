#pragma once

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "install/journal.h"
#include "project/paths.h"

namespace lumvex::install {

// Finishes the run of a process that was killed while it changed the
// project in the working directory, as its journal records it: forward to
// the complete change when the lock file had been replaced (only backups
// were left to delete), else back to the state before that run. Says which
// in one line on `notices`. Then removes the temporary downloads and
// project files that killed runs left in the project directory and its
// install directories. Call it holding the run lock.
// A journal that fails its check (journal_check.h) is not acted on at all:
// the error names it, and every run stops there until the user has looked.
Result<void> RecoverInterruptedRun(std::ostream& notices);

// The journal a killed run left, where this version writes it or where an
// earlier one did, read and checked; none when no run was left unfinished.
struct FoundJournal {
  std::string path;
  std::optional<Journal> journal;  // none for an empty file: a run that moved nothing
};
Result<std::optional<FoundJournal>> FindJournal();

// The directories where runs put temporary files and backups: the project
// directory, the install record's folder and the install directories of
// `paths` (a manifest's).
std::set<std::string> TemporaryFileDirectories(const project::Paths& paths);

// The temporary files that killed runs left in the project directory, the
// install record's folder and the install directories. Backups are not
// among them: they may hold the user's only copy, and only a journal says
// when they can go.
std::vector<std::string> FindLeftoverFiles(const project::Paths& paths);

}  // namespace lumvex::install
