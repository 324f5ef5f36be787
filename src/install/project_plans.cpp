#include "install/project_plans.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/ascii.h"
#include "base/quote.h"
#include "install/apply.h"
#include "install/artifact_path.h"
#include "install/cached_files.h"
#include "install/channel.h"
#include "install/file_choice.h"
#include "install/foreign_files.h"
#include "install/jar_checks.h"
#include "install/order.h"
#include "install/plan_table.h"
#include "install/resolver.h"
#include "install/solver.h"
#include "project/paths.h"
#include "project/project_names.h"
#include "project/recorded_paths.h"

namespace lumvex::install {
namespace {

constexpr long long kNotFound = 404;

// Resolves the manifest's remote dependencies whose constraint is pinned
// (or, in the other pass, not pinned), in the byte order of their names.
Result<void> manifestPass(Environment& env, const project::Manifest& manifest, resolver& r, bool pinned) {
  if (!manifest.Dependencies) return {};
  for (const auto& [name, entry] : *manifest.Dependencies) {
    if (entry.IsLocal() || IsPinnedConstraint(entry.Version) != pinned) continue;
    const auto context = fmt::format("resolve manifest dependency {}", quote(name));
    if (const std::optional<std::string> held = r.heldProjectOf(name, entry)) {
      if (auto result = r.resolveManifestDependency(*held, entry.Version); !result) {
        return Fail(Error::Wrap(context, std::move(result).error()));
      }
      continue;
    }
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

// The walk: the pinned manifest dependencies, the requested projects (each
// after the requested projects it requires), then the unpinned manifest
// dependencies, every project at the first version that fits when first met.
Result<void> walk(Environment& env, const project::Manifest& manifest, resolver& r,
                  const std::vector<std::string>& projectIDs) {
  LUMVEX_TRY(manifestPass(env, manifest, r, true));
  LUMVEX_TRY_ASSIGN(std::vector<std::string> ordered,
                    orderRequestedProjects(env.stop, env.client, manifest, projectIDs));
  for (const std::string& id : ordered) LUMVEX_TRY(r.resolve(id, "", true));
  return manifestPass(env, manifest, r, false);
}

// The projects the walk starts from, in its order, each once; a project
// of the manifest goes by its entry's name, any other by its slug.
Result<std::vector<wantedProject>> wantedProjects(Environment& env, const project::Manifest& manifest,
                                                  const std::vector<std::string>& projectIDs,
                                                  const std::string& channel) {
  std::vector<wantedProject> pinned;
  std::vector<wantedProject> unpinned;
  if (manifest.Dependencies) {
    for (const auto& [name, entry] : *manifest.Dependencies) {
      if (entry.IsLocal()) continue;
      auto project = env.client.Get(env.stop, entry.ProjectID.empty() ? name : entry.ProjectID);
      if (!project) {
        return Fail(Error::Wrap(fmt::format("resolve manifest dependency {}", quote(name)), project.error()));
      }
      (IsPinnedConstraint(entry.Version) ? pinned : unpinned)
          .push_back({project->ID, entry.Version, name, true, entry.Channel});
    }
  }
  std::vector<wantedProject> requested;
  LUMVEX_TRY_ASSIGN(const std::vector<std::string> ordered,
                    orderRequestedProjects(env.stop, env.client, manifest, projectIDs));
  for (const std::string& id : ordered) {
    const auto inManifest = [&id](const wantedProject& w) { return w.projectID == id; };
    if (const auto entry = std::ranges::find_if(unpinned, inManifest); entry != unpinned.end()) {
      requested.push_back(*entry);
    } else {
      LUMVEX_TRY_ASSIGN(const modrinth::DetailedProject project, env.client.Get(env.stop, id));
      requested.push_back({project.ID, "", project.Slug, false});
    }
    if (!channel.empty()) requested.back().channel = channel;
  }
  std::vector<wantedProject> wanted;
  for (auto* group : {&pinned, &requested, &unpinned}) {
    for (wantedProject& w : *group) {
      if (std::ranges::find(wanted, w.projectID, &wantedProject::projectID) == wanted.end()) wanted.push_back(w);
    }
  }
  return wanted;
}

// The channels the manifest's entries name, by project ID; a manifest
// without one costs no request.
Result<std::map<std::string, std::string>> entryChannels(Environment& env, const project::Manifest& manifest) {
  std::map<std::string, std::string> channels;
  if (!manifest.Dependencies) return channels;
  for (const auto& [name, entry] : *manifest.Dependencies) {
    if (entry.IsLocal() || entry.Channel.empty()) continue;
    auto project = env.client.Get(env.stop, entry.ProjectID.empty() ? name : entry.ProjectID);
    if (!project) return Fail(Error::Wrap(fmt::format("resolve manifest dependency {}", quote(name)), project.error()));
    channels[project->ID] = entry.Channel;
  }
  return channels;
}

// The walk's error, its innermost message (the conflict) told again with
// the number of each version beside its ID.
std::string withVersionNumbers(Environment& env, const Error& error, const pinConflict& conflict) {
  const Error* innermost = &error;
  while (innermost->Cause()) innermost = innermost->Cause();
  const std::string& message = error.Message();
  const std::string context = message.substr(0, message.size() - innermost->Message().size());
  auto pinned = env.client.GetVersion(env.stop, conflict.pinnedID);
  return fmt::format("{}conflicting requirements for {}: versions {} ({}) and {} ({})", context, quote(conflict.title),
                     conflict.chosenID, conflict.chosenNumber, conflict.pinnedID,
                     pinned ? pinned->VersionNumber : conflict.pinnedID);
}

std::string resolvingStatus(std::size_t chosen) {
  return fmt::format("Resolving dependencies: {} {}", chosen, chosen == 1 ? "project" : "projects");
}

// Puts the file the lock holds into the plan of a project kept at its
// locked version, so that a version of several files asks nothing again.
bool keepLockedFile(const keptVersions& kept, PackagePlan& plan) {
  const auto locked = kept.find(plan.Project.Project.ID);
  if (locked == kept.end() || locked->second.versionID != plan.Project.Version.ID) return false;
  const auto& files = plan.Project.Version.Files;
  const auto file = std::ranges::find_if(files, [&](const modrinth::VersionFiles& published) {
    return !published.Hashes.Sha512.empty() && SameDigest(published.Hashes.Sha512, locked->second.sha512);
  });
  if (file == files.end()) return false;
  plan.File = *file;
  return true;
}

// Whether a file must be put at `path`: no file with the digest is there.
Result<bool> mustPlace(digestsAhead& digests, const std::string& path, const std::string& sha512) {
  auto matches = digests.Matches(path, sha512);
  if (matches) return !*matches;
  if (matches.error().IsNotExist()) return true;
  return Fail(Error::Wrap(fmt::format("inspect existing artifact {}", path), std::move(matches).error()));
}

const project::Package* lockedPackage(const project::Lock& lock, const std::string& projectID) {
  return lock.Find(project::Source::Modrinth, projectID);
}

// Whether the manifest's entry for the project switches it on; none when no
// entry names it (a dependency).
std::optional<bool> entryEnabled(const project::Manifest& manifest, const modrinth::DetailedProject& project) {
  const auto* named = manifest.FindEntryOf(project.ID, project.Slug);
  if (named == nullptr) return std::nullopt;
  return named->second.Enabled;
}

}  // namespace

Result<std::vector<std::string>> withOptionalDependencies(Environment& env, const project::Manifest& manifest,
                                                          const std::vector<std::string>& named,
                                                          const std::string& channel) {
  std::vector<std::string> projectIDs = named;
  for (const std::string& id : named) {
    FullProject fp;
    LUMVEX_TRY_ASSIGN(fp.Project, fetchProject(env.stop, env.client, manifest, id));
    LUMVEX_TRY_ASSIGN(const std::vector<modrinth::Version> versions,
                      env.client.GetVersions(env.stop, fp.Project.ID, versionsFilter(manifest)));
    LUMVEX_TRY(applicableInChannel(versions, manifest, channelOf(manifest, channel), fp, nullptr));
    for (const modrinth::VersionDependency& dependency : fp.Version.Dependencies) {
      if (dependency.DependencyType != "optional") continue;
      LUMVEX_TRY_ASSIGN(const std::string identity, dependencyIdentity(env.stop, env.client, dependency));
      if (!identity.empty() && std::ranges::find(projectIDs, identity) == projectIDs.end()) {
        projectIDs.push_back(identity);
      }
    }
  }
  return projectIDs;
}

Result<std::vector<PackagePlan>> buildPlans(Environment& env, const project::Manifest& manifest,
                                            const project::Lock& lock, const std::vector<FullProject>& projects,
                                            const keptVersions& kept, digestsAhead& digests) {
  std::vector<PackagePlan> plans;
  for (const FullProject& project : projects) {
    PackagePlan plan{.Project = project};
    if (!keepLockedFile(kept, plan)) LUMVEX_TRY(selectApplicableFile(env.console, plan));
    const project::Package* locked = lockedPackage(lock, project.Project.ID);
    LUMVEX_TRY_ASSIGN(plan.Path, packagePath(manifest, project.Project.ProjectType, plan.File, locked,
                                             entryEnabled(manifest, project.Project)));
    LUMVEX_TRY_ASSIGN(plan.Download, mustPlace(digests, plan.Path, plan.File.Hashes.Sha512));
    if (plan.Download && locked != nullptr && locked->Path != plan.Path &&
        AsciiEqualFold(locked->SHA512, plan.File.Hashes.Sha512)) {
      // The file switched on or off: the locked one moves when it is intact.
      LUMVEX_TRY_ASSIGN(const bool placed, mustPlace(digests, locked->Path, locked->SHA512));
      if (!placed) plan.MovedFrom = locked->Path;
    }
    plans.push_back(std::move(plan));
  }
  LUMVEX_TRY(MarkCached(env, plans));
  return plans;
}

Result<std::vector<FullProject>> resolveProjects(Environment& env, const project::Manifest& manifest,
                                                 const std::vector<std::string>& projectIDs, const keptVersions& kept,
                                                 const std::map<std::string, FullProject>& held,
                                                 const std::string& channel) {
  resolverChoices choices{.kept = kept, .held = held};
  LUMVEX_TRY_ASSIGN(choices.channels, entryChannels(env, manifest));
  if (!channel.empty()) {
    for (const std::string& id : projectIDs) choices.channels[id] = channel;
  }
  resolver r(env.stop, manifest, env.client, std::move(choices));
  Result<void> walked;
  {
    prompt::StatusScope status(env.console.Status(), resolvingStatus(0));
    r.onChosen([&status](std::size_t chosen) { status.Update(resolvingStatus(chosen)); });
    walked = walk(env, manifest, r, projectIDs);
    r.onChosen(nullptr);
  }
  for (const std::string& notice : r.notices()) env.console.Out() << notice << '\n';
  std::map<std::string, FullProject> chosen = r.takeResolved();
  // The walk never takes a choice back: where a pin met another choice, or
  // two versions it chose exclude each other, the search looks further.
  if (walked ? holdsIncompatibleVersions(chosen) : r.conflict().has_value()) {
    LUMVEX_TRY_ASSIGN(const std::vector<wantedProject> wanted, wantedProjects(env, manifest, projectIDs, channel));
    LUMVEX_TRY_ASSIGN(solution found, solve(env.stop, manifest, env.client, kept, wanted));
    if (!found.found) {
      for (const std::string& line : found.explanation) env.console.Out() << line << "\n";
      // The walk's conflict is the one to report when the explanation
      // tells of it; the walk may have stopped before the dead end.
      if (!walked && found.named.contains(r.conflict()->projectID)) {
        return Fail(withVersionNumbers(env, walked.error(), *r.conflict()));
      }
      return Fail("no choice of versions satisfies every requirement");
    }
    chosen = std::move(found.chosen);
  } else if (!walked) {
    return Fail(std::move(walked).error());
  }

  std::vector<FullProject> projects;
  for (auto& [id, project] : chosen) projects.push_back(std::move(project));
  std::stable_sort(projects.begin(), projects.end(),
                   [](const FullProject& a, const FullProject& b) { return a.Project.Title < b.Project.Title; });
  return projects;
}

}  // namespace lumvex::install
