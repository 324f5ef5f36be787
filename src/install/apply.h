#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "install/environment.h"
#include "install/loaded_project.h"
#include "install/plan.h"
#include "install/removals.h"
#include "project/install_record.h"
#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::install {

class Transaction;

// Applies a confirmed plan as one transaction: every download staged and
// verified first, then the files moved into place (replaced ones and the
// removals moved aside), the requested projects recorded in the manifest and
// the packages in the lock, the manifest replaced, then the lock, then the
// machine's install record; only then are the backups deleted. Any failure
// before that moves everything back. When the environment checks jars,
// the problems of the set of jars the run leaves stop it before anything
// moves. The requested projects' new entries name `channel` when it is not
// empty.
Result<void> applyPlan(Environment& env, const std::vector<PackagePlan>& plans, const RemovalPlan& removals,
                       const std::set<std::string>& requested, LoadedProject& loaded, const std::string& channel = "");

// Applies a confirmed plan made from the lock as applyPlan does, leaving the
// manifest and the lock as they are: only the files and the install record
// change.
Result<void> applyLockedPlan(Environment& env, const std::vector<PackagePlan>& plans, const RemovalPlan& removals,
                             const project::Manifest& manifest, const project::InstallRecordFile& record);

// Creates a project where there is none as applyPlan does: the plan's
// downloads staged and verified, then whatever `writeProject` adds (the
// project's other files, the new manifest and lock), the install record of
// the plan's Modrinth files, and the commit.
using NewProjectWriter = std::function<Result<void>(Transaction&)>;
// `foreign` names the files of the folder that the project's files replace
// (they are kept aside, see foreign_files.h).
Result<void> ApplyNewProject(Environment& env, const std::vector<PackagePlan>& plans,
                             const std::vector<std::string>& foreign, const NewProjectWriter& writeProject);

// Whether a remote entry of the manifest names the project.
bool manifestContainsProject(const project::Manifest& manifest, const modrinth::DetailedProject& project);

// Whether a package that no resolver chooses stays with a run: a "local"
// one always, a "url" one while an entry of the manifest names its path.
bool carriedOver(const project::Manifest& manifest, const project::Package& package);

// The lock packages of the plans of Modrinth projects, in plan order.
std::vector<project::Package> planPackages(const std::vector<PackagePlan>& plans);

// The lock a run leaves: the packages of `lock` carried over (carriedOver),
// in order, and `packages` in place of every other one, in the form it is
// saved in. A project keeps the sides a pack put it on through every later
// version.
project::Lock lockAfter(const project::Manifest& manifest, project::Lock lock, std::vector<project::Package> packages);

// The lock record of a planned file, of the plan's source.
project::Package LockPackage(const PackagePlan& plan, const std::map<std::string, FullProject>& byID);

}  // namespace lumvex::install
