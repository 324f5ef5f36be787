#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "install/apply.h"
#include "install/environment.h"
#include "install/plan.h"
#include "install/removals.h"
#include "install/resolver.h"

namespace lumvex::install {

// What a run that brings the lock and the files in line with the manifest
// moves: every project the lock holds keeps its version unless `moving`
// names it (or `moveAll` is set).
struct changeRequest {
  std::set<std::string> moving;
  bool moveAll = false;
  // Projects resolved right after the manifest's pinned entries, so that
  // the versions they need win over kept ones.
  std::vector<std::string> first;
  // A channel for this run over the manifest's and its entries'.
  std::string channel;
};

// A resolved change, not applied yet.
struct changePlan {
  std::vector<packagePlan> plans;
  removalPlan removals;
  // The lock the run would leave.
  project::Lock lock;
};

// Resolves the manifest of `loaded` (which a command may have changed in
// memory) as `request` says, and plans the files.
Result<changePlan> PlanChange(Environment& env, const loadedProject& loaded, const changeRequest& request);

// Adds to `change` the move of the local file at `from` to the path its
// "local" package `local` now has (a local file switched on or off): its
// bytes are checked on the way, and nothing may be at the new path yet.
Result<void> AddLocalMove(changePlan& change, const project::Package& local, const std::string& from);

// Whether the lock the plan leaves is the one `loaded` holds.
bool LockMatches(const changePlan& plan, const loadedProject& loaded);

// Shows what the plan changes (the packages it adds or downloads, its
// updates and removals) and applies it on confirmation. When the plan
// changes neither a file, the lock nor the manifest, it prints
// `nothingToDo` and asks nothing.
Result<void> ApplyChange(Environment& env, const changePlan& plan, loadedProject& loaded, bool dryRun,
                         std::string_view nothingToDo);

}  // namespace lumvex::install
