/*
 * Reads the lock and then the install record to join a manifest already loaded, stopping at the
 * first failure; judging their recorded paths is a separate call.
 */
#include "install/loaded_project.h"

#include "project/recorded_paths.h"

namespace lumvex::install {

Result<LoadedProject> ReadProjectFiles(project::Manifest manifest) {
  LoadedProject loaded{.manifest = std::move(manifest)};
  LUMVEX_TRY_ASSIGN(loaded.lock, project::ReadLockFile());
  LUMVEX_TRY_ASSIGN(loaded.record, project::ReadInstallRecord());
  return loaded;
}

Result<void> CheckRecordedPaths(LoadedProject& loaded) {
  return project::CheckRecordedPaths(loaded.manifest.GetPath(), loaded.lock.lock, loaded.record.record);
}

}  // namespace lumvex::install
