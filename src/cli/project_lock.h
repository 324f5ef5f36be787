#pragma once

#include "base/error.h"
#include "base/run_lock.h"
#include "prompt/console.h"

namespace lumvex::cli {

// Holds the project in the working directory for one command that changes
// it: takes the run lock, so that a second such command fails at once
// instead of losing one run's changes, then finishes whatever a killed
// run left half done there.
Result<RunLock> lockProject(prompt::Console& console);

}  // namespace lumvex::cli
