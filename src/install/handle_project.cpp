#include "install/handle_project.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/quote.h"
#include "downloader/sha512.h"
#include "install/apply.h"
#include "install/artifact_path.h"
#include "install/file_choice.h"
#include "install/order.h"
#include "install/plan_table.h"
#include "install/resolver.h"

namespace lumvex::install {
namespace {

// Resolves the manifest's remote dependencies whose constraint is pinned
// (or, in the other pass, not pinned), in the byte order of their names.
Result<void> manifestPass(Environment& env, const project::Manifest& manifest, resolver& r, bool pinned) {
  if (!manifest.Dependencies) return {};
  for (const auto& [name, entry] : *manifest.Dependencies) {
    if (entry.IsLocal() || isPinnedConstraint(entry.Version) != pinned) continue;
    const auto context = fmt::format("resolve manifest dependency {}", quote(name));
    auto project = env.client.Get(env.stop, entry.ProjectID.empty() ? name : entry.ProjectID);
    if (!project) return Fail(Error::Wrap(context, std::move(project).error()));
    if (auto result = r.resolveManifestDependency(project->ID, entry.Version); !result) {
      return Fail(Error::Wrap(context, std::move(result).error()));
    }
  }
  return {};
}

// One plan per project, in plan order: the file, its target path and
// whether the file already there can be reused.
Result<std::vector<packagePlan>> buildPlans(Environment& env, const project::Manifest& manifest,
                                            const std::vector<FullProject>& projects) {
  std::vector<packagePlan> plans;
  for (const FullProject& project : projects) {
    packagePlan plan{.Project = project};
    LUMVEX_TRY(selectApplicableFile(env.console, plan));
    LUMVEX_TRY_ASSIGN(plan.Path, artifactPath(manifest, project.Project.ProjectType, plan.File.Filename));
    auto matches = downloader::MatchesSHA512(plan.Path, plan.File.Hashes.Sha512);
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

}  // namespace

Result<void> HandleProject(Environment& env, const std::vector<std::string>& projectIDs, bool dryRun) {
  loadedProject loaded;
  LUMVEX_TRY_ASSIGN(loaded.manifest, project::LoadManifest());
  LUMVEX_TRY_ASSIGN(loaded.lock, project::ReadLockFile());
  LUMVEX_TRY_ASSIGN(loaded.record, project::ReadInstallRecord());
  const project::Manifest& manifest = loaded.manifest;
  resolver r(env.stop, manifest, env.client);

  LUMVEX_TRY(manifestPass(env, manifest, r, true));
  LUMVEX_TRY_ASSIGN(std::vector<std::string> ordered,
                    orderRequestedProjects(env.stop, env.client, manifest, projectIDs));
  std::set<std::string> requested;
  for (const std::string& id : ordered) {
    LUMVEX_TRY(r.resolve(id, "", true));
    requested.insert(id);
  }
  LUMVEX_TRY(manifestPass(env, manifest, r, false));

  std::vector<FullProject> projects;
  for (auto& [id, project] : r.resolved) projects.push_back(std::move(project));
  std::stable_sort(projects.begin(), projects.end(),
                   [](const FullProject& a, const FullProject& b) { return a.Project.Title < b.Project.Title; });

  LUMVEX_TRY_ASSIGN(std::vector<packagePlan> plans, buildPlans(env, manifest, projects));
  const removalPlan removals = planRemovals(manifest, loaded.lock.lock, loaded.record.record, plans);
  LUMVEX_TRY_ASSIGN(const bool proceed, ConfirmPlan(env.console, plans, removals, dryRun));
  if (!proceed) return {};
  return applyPlan(env, plans, removals, requested, loaded);
}

}  // namespace lumvex::install
