/*
 * Carries an install request from project IDs to an applied plan. HandleProject loads the
 * manifest, lock and record; resolveProjects turns the manifest's dependencies and the requested
 * IDs into full projects, and buildPlans gives each one a file, a path and the decision whether to
 * download it. Removals are worked out from the finished plans, and applyPlan runs only once
 * ConfirmPlan agrees. The resolving passes feed one resolver in a fixed order: pinned
 * dependencies, requested projects, then the remaining dependencies.
 */
#include "install/handle_project.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/ascii.h"
#include "base/quote.h"
#include "install/apply.h"
#include "install/artifact_path.h"
#include "install/file_choice.h"
#include "install/order.h"
#include "install/plan_table.h"
#include "install/resolver.h"

namespace lumvex::install {
namespace {

constexpr long long kNotFound = 404;

// Resolves the manifest's remote dependencies whose constraint is pinned
// (or, in the other pass, not pinned), in the byte order of their names.
Result<void> manifestPass(Environment& env, const project::Manifest& manifest, resolver& r, bool pinned) {
  if (!manifest.Dependencies) return {};
  for (const auto& [name, entry] : *manifest.Dependencies) {
    // Local entries have no remote project to look up. Calling this once with pinned true and once
    // with false covers each remote entry exactly once.
    if (entry.IsLocal() || isPinnedConstraint(entry.Version) != pinned) continue;
    const auto context = fmt::format("resolve manifest dependency {}", quote(name));
    // An entry without a project ID is looked up by its manifest name; from here on the ID in the
    // answer is used.
    auto project = env.client.Get(env.stop, entry.ProjectID.empty() ? name : entry.ProjectID);
    if (!project && project.error().HttpStatus() == kNotFound) {
      // Said as add says it; the service's answer stays at the end.
      return Fail(Error::Wrap(context, Error::Wrap(fmt::format("no Modrinth project found for {}", quote(name)),
                                                   std::move(project).error())));
    }
    if (!project) return Fail(Error::Wrap(context, std::move(project).error()));
    if (auto result = r.resolveManifestDependency(project->ID, entry.Version); !result) {
      return Fail(Error::Wrap(context, std::move(result).error()));
    }
  }
  return {};
}

std::string resolvingStatus(std::size_t chosen) {
  return fmt::format("Resolving dependencies: {} {}", chosen, chosen == 1 ? "project" : "projects");
}

// Puts the file the lock holds into the plan of a project kept at its
// locked version, so that a version of several files asks nothing again.
bool keepLockedFile(const keptVersions& kept, packagePlan& plan) {
  const auto locked = kept.find(plan.Project.Project.ID);
  // A lock entry for another version says nothing about this version's files. False sends
  // buildPlans on to selectApplicableFile.
  if (locked == kept.end() || locked->second.versionID != plan.Project.Version.ID) return false;
  const auto& files = plan.Project.Version.Files;
  // Published files without a digest are passed over, since an empty digest would equal an empty
  // one in the lock and pick a file by accident. Letter case in the digests makes no difference.
  const auto file = std::ranges::find_if(files, [&](const modrinth::VersionFiles& published) {
    return !published.Hashes.Sha512.empty() && AsciiEqualFold(published.Hashes.Sha512, locked->second.sha512);
  });
  if (file == files.end()) return false;
  plan.File = *file;
  return true;
}

}  // namespace

Result<std::vector<packagePlan>> buildPlans(Environment& env, const project::Manifest& manifest,
                                            const std::vector<FullProject>& projects, const keptVersions& kept,
                                            digestsAhead& digests) {
  std::vector<packagePlan> plans;
  for (const FullProject& project : projects) {
    packagePlan plan{.Project = project};
    if (!keepLockedFile(kept, plan)) LUMVEX_TRY(selectApplicableFile(env.console, plan));
    // Needs plan.File, settled just above, because the path is built from its file name.
    LUMVEX_TRY_ASSIGN(plan.Path, artifactPath(manifest, project.Project.ProjectType, plan.File.Filename));
    // Equal bytes mean no download; other bytes or no file at all mean one. Any other error stops
    // the run, because it leaves open what is at the path.
    auto matches = digests.Matches(plan.Path, plan.File.Hashes.Sha512);
    if (matches) {
      plan.Download = !*matches;
    } else if (matches.error().IsNotExist()) {
      plan.Download = true;
    } else {
      return Fail(Error::Wrap(fmt::format("inspect existing artifact {}", plan.Path), std::move(matches).error()));
    }
    plans.push_back(std::move(plan));
  }
  return plans;
}

Result<std::vector<FullProject>> resolveProjects(Environment& env, const project::Manifest& manifest,
                                                 const std::vector<std::string>& projectIDs, const keptVersions& kept) {
  resolver r(env.stop, manifest, env.client);
  r.kept = kept;
  {
    prompt::StatusScope status(env.console.Status(), resolvingStatus(0));
    r.onChosen = [&status](std::size_t chosen) { status.Update(resolvingStatus(chosen)); };
    LUMVEX_TRY(manifestPass(env, manifest, r, true));
    LUMVEX_TRY_ASSIGN(std::vector<std::string> ordered,
                      orderRequestedProjects(env.stop, env.client, manifest, projectIDs));
    for (const std::string& id : ordered) LUMVEX_TRY(r.resolve(id, "", true));
    LUMVEX_TRY(manifestPass(env, manifest, r, false));
    // The callback holds a reference to status, which is destroyed at the end of this block while
    // r lives on.
    r.onChosen = nullptr;
  }

  std::vector<FullProject> projects;
  for (auto& [id, project] : r.resolved) projects.push_back(std::move(project));
  // Two projects may share a title; the stable sort leaves them in the order r.resolved gave them.
  std::stable_sort(projects.begin(), projects.end(),
                   [](const FullProject& a, const FullProject& b) { return a.Project.Title < b.Project.Title; });
  return projects;
}

Result<void> HandleProject(Environment& env, const std::vector<std::string>& projectIDs, bool dryRun) {
  loadedProject loaded;
  LUMVEX_TRY_ASSIGN(loaded.manifest, project::LoadManifest());
  LUMVEX_TRY_ASSIGN(loaded.lock, project::ReadLockFile());
  LUMVEX_TRY_ASSIGN(loaded.record, project::ReadInstallRecord());
  const project::Manifest& manifest = loaded.manifest;
  // One digests object, set up from the files the lock and record name, serves both buildPlans and
  // planRemovals.
  digestsAhead digests(installedFiles(manifest, loaded.lock.lock, loaded.record.record));
  // No kept versions are passed here or to buildPlans, so keepLockedFile finds nothing and each
  // version's file is chosen by selectApplicableFile.
  LUMVEX_TRY_ASSIGN(const std::vector<FullProject> projects, resolveProjects(env, manifest, projectIDs, {}));
  LUMVEX_TRY_ASSIGN(std::vector<packagePlan> plans, buildPlans(env, manifest, projects, {}, digests));
  const removalPlan removals = planRemovals(manifest, loaded.lock.lock, loaded.record.record, plans, digests);
  LUMVEX_TRY_ASSIGN(const bool proceed, ConfirmPlan(env.console, plans, removals, dryRun));
  if (!proceed) return {};
  const std::set<std::string> requested(projectIDs.begin(), projectIDs.end());
  return applyPlan(env, plans, removals, requested, loaded);
}

}  // namespace lumvex::install
