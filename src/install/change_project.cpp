#include "install/change_project.h"

#include <algorithm>

#include "install/channel.h"
#include "install/foreign_files.h"
#include "install/handle_project.h"
#include "install/plan_table.h"
#include "project/toml_reader.h"

namespace lumvex::install {
namespace {

keptVersions lockedVersions(const project::Lock& lock, const changeRequest& request) {
  keptVersions kept;
  for (const project::Package& package : lock.Packages) {
    if (package.Source != "modrinth") continue;
    const bool moves = request.moveAll || request.moving.contains(package.ProjectID);
    kept[package.ProjectID] = {package.VersionID, package.SHA512, moves, package.Version, package.VersionType};
  }
  return kept;
}

// The plans worth showing: those that download, and packages new to the
// lock; a package kept with its file in place is no news.
std::vector<packagePlan> newsOf(const std::vector<packagePlan>& plans, const project::Lock& previous) {
  std::vector<packagePlan> shown;
  for (const packagePlan& plan : plans) {
    const bool locked = std::ranges::any_of(previous.Packages, [&](const project::Package& package) {
      return package.Source == "modrinth" && package.ProjectID == plan.Project.Project.ID;
    });
    if (plan.Download || !locked) shown.push_back(plan);
  }
  return shown;
}

Result<bool> manifestChanges(const project::Manifest& manifest) {
  LUMVEX_TRY_ASSIGN(const std::string text, project::EncodeManifest(manifest));
  return !manifest.Source || text != manifest.Source->Text();
}

}  // namespace

Result<changePlan> PlanChange(Environment& env, const loadedProject& loaded, const changeRequest& request) {
  // The run's channel changes what is chosen, not lumvex.toml.
  project::Manifest manifest = loaded.manifest;
  if (!request.channel.empty()) SetChannel(manifest, request.channel);
  const keptVersions kept = lockedVersions(loaded.lock.lock, request);
  digestsAhead digests(installedFiles(manifest, loaded.lock.lock, loaded.record.record));
  LUMVEX_TRY_ASSIGN(const std::vector<FullProject> projects, resolveProjects(env, manifest, request.first, kept));
  changePlan change;
  LUMVEX_TRY_ASSIGN(change.plans, buildPlans(env, manifest, projects, kept, digests));
  change.removals = planRemovals(manifest, loaded.lock.lock, loaded.record.record, change.plans, digests);
  LUMVEX_TRY_ASSIGN(change.removals.foreign,
                    FindForeignFiles(change.plans, loaded.lock.lock, loaded.record.record, digests));
  change.lock = lockAfter(loaded.lock.lock, planPackages(change.plans));
  return change;
}

bool LockMatches(const changePlan& plan, const loadedProject& loaded) {
  project::Lock held = loaded.lock.lock;
  held.Normalize();
  return plan.lock == held;
}

Result<void> ApplyChange(Environment& env, const changePlan& plan, loadedProject& loaded, bool dryRun,
                         std::string_view nothingToDo) {
  const std::vector<packagePlan> shown = newsOf(plan.plans, loaded.lock.lock);
  LUMVEX_TRY_ASSIGN(const bool manifestChanged, manifestChanges(loaded.manifest));
  if (shown.empty() && plan.removals.removes.empty() && !manifestChanged && LockMatches(plan, loaded)) {
    env.console.Out() << nothingToDo << '\n';
    return {};
  }
  LUMVEX_TRY_ASSIGN(const bool proceed,
                    ConfirmPlan(env.console, shown, plan.removals,
                                {.dryRun = dryRun, .force = env.force, .atEnd = prompt::EndOfInput::Declines}));
  if (!proceed) return {};
  return applyPlan(env, plan.plans, plan.removals, {}, loaded);
}

}  // namespace lumvex::install
