/*
 * Judges the directories first, since recorded paths are then checked against them, and overwrites
 * each path in place with its cleaned form, lock before record.
 */
#include "project/recorded_paths.h"

#include "project/path_rule.h"

namespace lumvex::project {

Result<void> CheckRecordedPaths(const Paths& paths, Lock& lock, InstallRecord& record) {
  LUMVEX_TRY(CheckInstallDirectories(paths));
  for (Package& package : lock.Packages) {
    LUMVEX_TRY_ASSIGN(package.Path, CheckInstalledPath(package.Path, "lumvex.lock", paths));
  }
  for (InstalledFile& file : record.Files) {
    LUMVEX_TRY_ASSIGN(file.Path, CheckInstalledPath(file.Path, ".lumvex/installed.toml", paths));
  }
  return {};
}

}  // namespace lumvex::project
