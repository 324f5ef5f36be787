#pragma once

#include <string_view>

#include "base/error.h"
#include "install/apply.h"
#include "install/environment.h"

namespace lumvex::install {

inline constexpr std::string_view kLockedFilesMatch = "Every file matches lumvex.lock; nothing to install.";

// Makes the project's files match its lock exactly, without resolving and
// without writing the manifest or the lock: every "modrinth" package's file
// that is missing or has other bytes is downloaded from the version the lock
// names (the file of that version with the recorded digest, the versions
// asked for in bulk), a "url" package's from its address, and files lumvex
// installed that the lock no longer holds are removed. "local" packages are
// only checked. Manifest entries the lock does not hold are named in one
// notice. With nothing to do it prints `nothingToDo` and asks nothing;
// otherwise it shows the plan and asks as add does.
Result<void> InstallLocked(Environment& env, const loadedProject& loaded, bool dryRun,
                           std::string_view nothingToDo = kLockedFilesMatch);

}  // namespace lumvex::install
