#include "install/change_project.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/files.h"
#include "base/quote.h"

#include "install/apply.h"
#include "install/channel.h"
#include "install/foreign_files.h"
#include "install/jar_checks.h"
#include "install/locked_choices.h"
#include "install/locked_install.h"
#include "install/plan_table.h"
#include "install/project_plans.h"
#include "install/project_slugs.h"
#include "project/project_names.h"
#include "project/toml_reader.h"

namespace lumvex::install {
namespace {

keptVersions lockedVersions(const project::Lock& lock, const ChangeRequest& request) {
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

// Writes the pins into the manifest the run resolves and saves: the entry
// that names a pinned project takes its version; a project without one gets
// an entry under its slug.
void pinEntries(project::Manifest& manifest, const ChangeRequest& request) {
  for (const VersionPin& pin : request.pins) {
    std::optional<std::string> named;
    if (manifest.Dependencies) {
      for (const auto& [key, entry] : *manifest.Dependencies) {
        if (project::EntryNamesProject(key, entry, pin.projectID, pin.slug)) named = key;
      }
    }
    project::Dependency entry{.Version = pin.version, .Channel = request.namedChannel};
    if (named) {
      entry = manifest.Dependencies->at(*named);
      entry.Version = pin.version;
    }
    manifest.SetDependency(named.value_or(pin.slug), std::move(entry));
  }
}

// The files of the "url" packages the run carries over that are missing or
// have other bytes: fetched again from their addresses, as a run that
// installs the lock does.
Result<void> addMissingAddressFiles(const project::Manifest& manifest, const project::Lock& lock,
                                    std::vector<PackagePlan>& plans) {
  for (const project::Package& package : lock.Packages) {
    if (package.Source != project::Source::Url || !carriedOver(manifest, package)) continue;
    LUMVEX_TRY_ASSIGN(PackagePlan plan, lockedFilePlan(package));
    if (plan.Download) plans.push_back(std::move(plan));
  }
  std::ranges::stable_sort(plans, {}, [](const PackagePlan& plan) { return plan.Project.Project.Title; });
  return {};
}

// Adds to `change` the move of a local file to the path its package now has.
Result<void> addLocalMove(ChangePlan& change, const LocalMove& moved) {
  const project::Package& local = moved.package;
  const std::string& from = moved.from;
  const std::string& to = local.Path;
  LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(to));
  if (kind != EntryKind::Missing)
    return Fail(fmt::format("cannot move {}: {} is there already", quote(from), quote(to)));
  PackagePlan move{.Path = to, .Download = true, .MovedFrom = from};
  move.Project.Project.Title = local.Name;
  move.Project.Version.VersionNumber = local.Version;
  move.File.Hashes.Sha512 = local.SHA512;
  move.File.Size = local.Size;
  change.plans.push_back(std::move(move));
  change.removals.removes.push_back({local.Name, local.Version, from, true});
  return {};
}

// Resolves the manifest as the request says and plans the files.
Result<ChangePlan> planResolved(Environment& env, const LoadedProject& loaded, const ChangeRequest& request) {
  // The run's channel changes what is chosen, not lumvex.toml.
  project::Manifest manifest = loaded.manifest;
  if (!request.channel.empty()) SetChannel(manifest, request.channel);
  const project::Lock& lock = loaded.lock.lock;
  digestsAhead digests(installedFiles(manifest, lock, loaded.record.record));
  ChangePlan change{.named = request.named};
  if (request.withOptional) {
    LUMVEX_TRY_ASSIGN(change.named, withOptionalDependencies(env, manifest, request.named, request.namedChannel));
  }
  keptVersions kept;
  std::map<std::string, FullProject> held;
  if (request.keep == Keep::Versions) {
    kept = lockedVersions(lock, request);
    // Entries are matched to the lock's packages by slug, which the run
    // also records: the install record knows most slugs, the service (in
    // bulk) the others.
    const std::vector<std::string> lockedIDs = lockedProjectIDs(lock);
    SlugMap slugs = recordedSlugs(loaded.record.record, lockedIDs);
    LUMVEX_TRY(lookUpMissingSlugs(env.stop, env.client, lockedIDs, slugs));
    LUMVEX_TRY_ASSIGN(held, lockedChoices(env, lock, kept, slugs));
  } else {
    // Versions move as the rules say; kinds and sides stay those of the lock.
    kept = LockedPlacements(lock);
  }
  LUMVEX_TRY_ASSIGN(const std::vector<FullProject> projects,
                    resolveProjects(env, manifest, change.named, kept, held, request.namedChannel));
  LUMVEX_TRY_ASSIGN(change.plans, buildPlans(env, manifest, lock, projects, kept, digests));
  // The lock keeps its "url" packages as they are, fetched or not.
  change.lock = lockAfter(manifest, lock, planPackages(change.plans));
  LUMVEX_TRY(addMissingAddressFiles(manifest, lock, change.plans));
  change.removals = planRemovals(manifest, lock, loaded.record.record, change.plans, digests);
  LUMVEX_TRY_ASSIGN(change.removals.foreign, FindForeignFiles(change.plans, lock, loaded.record.record, digests));
  for (const LocalMove& moved : request.localMoves) LUMVEX_TRY(addLocalMove(change, moved));
  return change;
}

// The plans worth showing: those that download, and packages new to the
// lock; a package kept with its file in place is no news.
std::vector<PackagePlan> newsOf(const std::vector<PackagePlan>& plans, const project::Lock& previous) {
  std::vector<PackagePlan> shown;
  for (const PackagePlan& plan : plans) {
    const bool locked = previous.Find(project::Source::Modrinth, plan.Project.Project.ID) != nullptr;
    if (plan.Download || !locked) shown.push_back(plan);
  }
  return shown;
}

// Compares text, not models; a manifest without a source counts as changed.
Result<bool> manifestChanges(const project::Manifest& manifest) {
  LUMVEX_TRY_ASSIGN(const std::string text, project::EncodeManifest(manifest));
  return !manifest.Source || text != manifest.Source->Text();
}

}  // namespace

ChangeRequest NamedProjectsRequest(std::vector<std::string> named, bool dryRun) {
  return {.keep = Keep::Placements,
          .named = std::move(named),
          .addsEntries = true,
          .showEveryPlan = true,
          .atEnd = prompt::EndOfInput::TakesDefault,
          .dryRun = dryRun};
}

Result<ChangePlan> PlanChange(Environment& env, LoadedProject& loaded, const ChangeRequest& request) {
  if (request.keep == Keep::Lock) return planLocked(env, loaded);
  pinEntries(loaded.manifest, request);
  return planResolved(env, loaded, request);
}

bool LockMatches(const ChangePlan& plan, const LoadedProject& loaded) {
  project::Lock held = loaded.lock.lock;
  held.Normalize();
  return plan.lock == held;
}

Result<bool> changesNothing(const ChangePlan& plan, const LoadedProject& loaded) {
  if (std::ranges::any_of(plan.plans, &PackagePlan::Download) || !plan.removals.removes.empty()) return false;
  if (plan.keepsProjectFiles) return true;
  LUMVEX_TRY_ASSIGN(const bool manifestChanged, manifestChanges(loaded.manifest));
  return !manifestChanged && LockMatches(plan, loaded);
}

Result<void> ApplyChange(Environment& env, const ChangePlan& plan, LoadedProject& loaded,
                         const ChangeRequest& request) {
  if (request.nothingToDo) {
    LUMVEX_TRY_ASSIGN(const bool unchanged, changesNothing(plan, loaded));
    if (unchanged) {
      env.console.Out() << *request.nothingToDo << '\n';
      return {};
    }
  }
  const std::vector<PackagePlan> shown = request.showEveryPlan ? plan.plans : newsOf(plan.plans, loaded.lock.lock);
  LUMVEX_TRY(checkJarsInPlace(env, loaded.manifest, plan.plans, plan.removals));
  LUMVEX_TRY_ASSIGN(const bool proceed,
                    ConfirmPlan(env.console, shown, plan.removals,
                                {.dryRun = request.dryRun, .force = env.force, .atEnd = request.atEnd}));
  if (!proceed) return {};
  if (plan.keepsProjectFiles) return applyLockedPlan(env, plan.plans, plan.removals, loaded.manifest, loaded.record);
  std::set<std::string> named;
  if (request.addsEntries) named.insert(plan.named.begin(), plan.named.end());
  return applyPlan(env, plan.plans, plan.removals, named, loaded, request.namedChannel);
}

}  // namespace lumvex::install
