#pragma once

#include "base/error.h"
#include "project/install_record.h"
#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::install {

// The project files as loaded at the start of a run: the models the run
// changes, and the bytes put back if it is undone (the manifest keeps its
// own, as its source).
struct LoadedProject {
  project::Manifest manifest;
  project::LockFile lock;
  project::InstallRecordFile record;
};

// lumvex.lock and the machine's install record read beside `manifest`, each
// once; the paths they record are not checked yet (CheckRecordedPaths).
Result<LoadedProject> ReadProjectFiles(project::Manifest manifest);

// Whether every path the loaded files record keeps to the rule of the
// project's install locations (project/recorded_paths.h), left in the
// cleaned form the rule judged.
Result<void> CheckRecordedPaths(LoadedProject& loaded);

}  // namespace lumvex::install
