#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "downloader/stage.h"
#include "install/environment.h"
#include "install/plan.h"
#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::install {

// One file put in place by a run, and where the file it replaced waits.
struct installedFile {
  std::string path;
  std::string backup;  // empty when nothing was there
};

// Applies a confirmed plan as one transaction: every download staged and
// verified first, then the files moved into place with backups, the
// requested projects recorded in the manifest and the packages in the lock,
// the manifest saved, then the lock; only then are the backups deleted. Any
// failure before that moves everything back. `original` is the manifest as
// loaded, written back when the lock cannot be saved.
Result<void> applyPlan(Environment& env, const std::vector<packagePlan>& plans, const std::set<std::string>& requested,
                       project::Manifest& manifest, const project::Manifest& original, project::Lock& lock);

// Moves the staged files into place one by one, each existing file first
// moved aside under a ".lumvex-backup-*" name. On failure undoes its own work.
Result<std::vector<installedFile>> installStaged(std::vector<downloader::StagedFile>& staged);
// Removes installed files and puts their backups back, last first.
void rollbackInstalled(const std::vector<installedFile>& installed);
void removeBackups(const std::vector<installedFile>& installed);

// Whether a remote entry of the manifest names the project, by project_id,
// by ID or by slug.
bool manifestContainsProject(const project::Manifest& manifest, const modrinth::DetailedProject& project);

// The lock record of a planned file.
project::Package lockPackage(const packagePlan& plan, const std::map<std::string, FullProject>& byID);

}  // namespace lumvex::install
