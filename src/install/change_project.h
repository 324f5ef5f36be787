#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "install/environment.h"
#include "install/loaded_project.h"
#include "install/plan.h"
#include "install/removals.h"
#include "prompt/prompt.h"

namespace lumvex::install {

// A project named with the version its entry is to hold (add name@version).
struct VersionPin {
  std::string projectID;
  std::string slug;
  std::string version;  // a version number or ID the project has
};

// A local file switched on or off: it moves from `from` to the path its
// "local" package has now.
struct LocalMove {
  std::string from;
  project::Package package;
};

// What the lock holds still that a run keeps.
enum class Keep {
  // The versions the lock holds, except those `moving` names; every
  // package keeps the kind and the sides the lock gives it.
  Versions,
  // Only the kinds and sides: every version is chosen by the rules.
  Placements,
  // Everything: no resolving, the lock and the manifest stay as they are,
  // and the files are made to match the lock.
  Lock,
};

// The one road of every run that changes a project: load (the caller),
// PlanChange (resolve, then plan the files), ApplyChange (show, confirm,
// apply as one transaction). What tells one command's run from another's is
// this request; a Keep::Lock run resolves nothing, so only how it is shown
// and asked applies to it.
struct ChangeRequest {
  Keep keep = Keep::Versions;
  // With Keep::Versions, the projects whose versions move (all with
  // `moveAll`).
  std::set<std::string> moving;
  bool moveAll = false;
  // Projects the run names: resolved right after the manifest's pinned
  // entries, so that the versions they need win over kept ones.
  std::vector<std::string> named;
  // A named project the manifest has no entry for gets one (add).
  bool addsEntries = false;
  // The named projects' optional dependencies are named with them.
  bool withOptional = false;
  // The entries of these projects, new and existing alike, pin the versions.
  std::vector<VersionPin> pins;
  // The named projects are chosen in this channel, which their new entries
  // name.
  std::string namedChannel;
  // A channel for this run over the manifest's and its entries'; lumvex.toml
  // keeps its own.
  std::string channel;
  // Local files that move; each one's bytes are checked on the way, and
  // nothing may be at its new path yet.
  std::vector<LocalMove> localMoves;

  // How the plan is shown: every package of it, or only the news (the
  // packages that download and those new to the lock).
  bool showEveryPlan = false;
  // What end of input at the question means.
  prompt::EndOfInput atEnd = prompt::EndOfInput::Declines;
  // The line a run that changes nothing prints instead of asking; none: the
  // plan is shown and asked for all the same.
  std::optional<std::string> nothingToDo;
  // Show the plan and change nothing.
  bool dryRun = false;
};

// The run of add and search: the projects named (none for an install
// without a lock) resolved with everything the manifest lists, every
// version as the rules choose, each named project without an entry given
// one; the plan shown whole and asked for as every install asks.
ChangeRequest NamedProjectsRequest(std::vector<std::string> named, bool dryRun = false);

// A resolved change, not applied yet.
struct ChangePlan {
  std::vector<PackagePlan> plans;
  RemovalPlan removals;
  // The lock the run would leave.
  project::Lock lock;
  // The projects the run names, with their optional dependencies when asked.
  std::vector<std::string> named;
  // Whether only the files and the install record change (Keep::Lock).
  bool keepsProjectFiles = false;
};

// Plans the run `request` describes for the project of `loaded` (which a
// command may have changed in memory; the request's pins are written into
// its manifest): resolves and chooses the files, or, with Keep::Lock, takes
// them from the lock.
Result<ChangePlan> PlanChange(Environment& env, LoadedProject& loaded, const ChangeRequest& request);

// Whether the lock the plan leaves is the one `loaded` holds.
bool LockMatches(const ChangePlan& plan, const LoadedProject& loaded);

// Whether the plan changes neither a file, the lock nor the manifest.
Result<bool> changesNothing(const ChangePlan& plan, const LoadedProject& loaded);

// Shows the plan as `request` says and applies it on confirmation; a
// declined plan is no error. When the request has a `nothingToDo` line and
// the plan changes neither a file, the lock nor the manifest, it prints
// that line and asks nothing.
Result<void> ApplyChange(Environment& env, const ChangePlan& plan, LoadedProject& loaded, const ChangeRequest& request);

}  // namespace lumvex::install
