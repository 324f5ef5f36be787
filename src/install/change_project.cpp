#include "install/change_project.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/files.h"
#include "base/quote.h"

#include "install/channel.h"
#include "install/foreign_files.h"
#include "install/handle_project.h"
#include "install/locked_choices.h"
#include "install/plan_table.h"
#include "project/toml_reader.h"

namespace lumvex::install {
namespace {

keptVersions lockedVersions(const project::Lock& lock, const changeRequest& request) {
  keptVersions kept = LockedPlacements(lock);
  for (const project::Package& package : lock.Packages) {
    if (package.Source != project::Source::Modrinth) continue;
    lockedChoice& choice = kept[package.ProjectID];
    choice.versionID = package.VersionID;
    choice.sha512 = package.SHA512;
    choice.moves = request.moveAll || request.moving.contains(package.ProjectID);
    choice.versionNumber = package.Version;
    choice.versionType = package.VersionType;
  }
  return kept;
}

// The plans worth showing: those that download, and packages new to the
// lock; a package kept with its file in place is no news.
std::vector<packagePlan> newsOf(const std::vector<packagePlan>& plans, const project::Lock& previous) {
  std::vector<packagePlan> shown;
  for (const packagePlan& plan : plans) {
    const bool locked = previous.Find(project::Source::Modrinth, plan.Project.Project.ID) != nullptr;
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
  const project::Lock& lock = loaded.lock.lock;
  const keptVersions kept = lockedVersions(lock, request);
  digestsAhead digests(installedFiles(manifest, lock, loaded.record.record));
  // Entries are matched to the lock's packages by slug, which the run also
  // records: the install record knows most slugs, the service (in bulk) the
  // others.
  const std::vector<std::string> lockedIDs = lockedProjectIDs(lock);
  slugMap slugs = recordedSlugs(loaded.record.record, lockedIDs);
  LUMVEX_TRY(lookUpMissingSlugs(env.stop, env.client, lockedIDs, slugs));
  LUMVEX_TRY_ASSIGN(const auto held, lockedChoices(env, lock, kept, slugs));
  LUMVEX_TRY_ASSIGN(const std::vector<FullProject> projects, resolveProjects(env, manifest, request.first, kept, held));
  changePlan change;
  LUMVEX_TRY_ASSIGN(change.plans, buildPlans(env, manifest, loaded.lock.lock, projects, kept, digests));
  change.removals = planRemovals(manifest, loaded.lock.lock, loaded.record.record, change.plans, digests);
  LUMVEX_TRY_ASSIGN(change.removals.foreign,
                    FindForeignFiles(change.plans, loaded.lock.lock, loaded.record.record, digests));
  change.lock = lockAfter(manifest, loaded.lock.lock, planPackages(change.plans));
  return change;
}

Result<void> AddLocalMove(changePlan& change, const project::Package& local, const std::string& from) {
  const std::string& to = local.Path;
  LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(to));
  if (kind != EntryKind::Missing)
    return Fail(fmt::format("cannot move {}: {} is there already", quote(from), quote(to)));
  packagePlan move{.Path = to, .Download = true, .MovedFrom = from};
  move.Project.Project.Title = local.Name;
  move.Project.Version.VersionNumber = local.Version;
  move.File.Hashes.Sha512 = local.SHA512;
  move.File.Size = local.Size;
  change.plans.push_back(std::move(move));
  change.removals.removes.push_back({local.Name, local.Version, from, true});
  return {};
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
