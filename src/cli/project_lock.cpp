/*
 * Takes the run lock before recovering, so that a run still in progress is not mistaken for an
 * interrupted one.
 */
#include "cli/project_lock.h"

#include "install/recovery.h"

namespace lumvex::cli {

Result<RunLock> lockProject(prompt::Console& console) {
  LUMVEX_TRY_ASSIGN(std::optional<RunLock> lock, RunLock::TryTake("."));
  if (!lock) return Fail("another lumvex command is changing this project directory; run this one when it has ended");
  LUMVEX_TRY(install::RecoverInterruptedRun(console.Out()));
  return std::move(*lock);
}

}  // namespace lumvex::cli
