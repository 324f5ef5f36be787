#pragma once

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"

namespace lumvex::install {

// Finishes the run of a process that was killed while it changed the
// project in the working directory, as its journal records it: forward to
// the complete change when the lock file had been replaced (only backups
// were left to delete), else back to the state before that run. Says which
// in one line on `notices`. Then removes the temporary downloads and
// project files that killed runs left in the project directory and its
// install directories. Call it holding the run lock.
Result<void> RecoverInterruptedRun(std::ostream& notices);

// The directories where runs put temporary files and backups: the project
// directory, the install record's folder and the install directories the
// manifest names (the default ones when there is no manifest).
std::set<std::string> TemporaryFileDirectories();

// The temporary files that killed runs left in the project directory, the
// install record's folder and the install directories. Backups are not
// among them: they may hold the user's only copy, and only a journal says
// when they can go.
std::vector<std::string> FindLeftoverFiles();

}  // namespace lumvex::install
