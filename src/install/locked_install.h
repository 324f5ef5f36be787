#pragma once

#include <string_view>

#include "base/error.h"
#include "install/change_project.h"
#include "install/environment.h"
#include "install/loaded_project.h"

namespace lumvex::install {

inline constexpr std::string_view kLockedFilesMatch = "Every file matches lumvex.lock; nothing to install.";

// The run that makes the files match the lock (Keep::Lock), shown whole and
// asked for as every install asks; `nothingToDo` when they match already.
ChangeRequest LockedFilesRequest(std::string_view nothingToDo = kLockedFilesMatch, bool dryRun = false);

// The plan of a run that makes the project's files match its lock exactly
// (Keep::Lock), without resolving and without writing the manifest or the
// lock: every "modrinth" package's file that is missing or has other bytes
// is downloaded from the version the lock names (the file of that version
// with the recorded digest, the versions asked for in bulk), a "url"
// package's from its address, and files lumvex installed that the lock no
// longer holds are removed. "local" packages are only checked. Manifest
// entries the lock does not hold are named in one notice.
Result<ChangePlan> planLocked(Environment& env, const LoadedProject& loaded);

// The plan of a package's file as the lock records it: reused when the file
// is intact, else to download (a Modrinth file's address is found later, a
// "url" package's is its own).
Result<PackagePlan> lockedFilePlan(const project::Package& package);

}  // namespace lumvex::install
