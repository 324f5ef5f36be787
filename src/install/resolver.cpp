/*
 * Walks the dependency graph depth first and picks one version for each project it reaches. A
 * project's choice comes from the held choices when one fits, else from the service, and is
 * recorded in resolved_ before the walk goes on to its required dependencies. Meanwhile askAhead
 * and guessAhead work through the same graph on other threads, only to have the answers ready in
 * the client's memo; the decisions and notices come from the walk alone. The threads share
 * askedAhead_ and guesses_ under aheadMutex_, and only read kept_, held_ and channels_, so those
 * must not change once resolving has begun.
 */
#include "install/resolver.h"

#include <fmt/format.h>

#include <algorithm>
#include <future>

#include "base/quote.h"
#include "install/apply.h"
#include "install/channel.h"
#include "install/compatibility.h"
#include "jarmeta/version_range.h"
#include "project/project_names.h"

namespace lumvex::install {
namespace {

// Removes a reference from the in-progress set on every way out.
class VisitGuard {
 public:
  VisitGuard(std::map<std::string, std::string>& visiting, std::string ref)
      : visiting_(visiting), ref_(std::move(ref)) {
    // The reference stands in for the title until resolve knows the project and overwrites it.
    visiting_.emplace(ref_, ref_);
  }
  ~VisitGuard() { visiting_.erase(ref_); }
  VisitGuard(const VisitGuard&) = delete;
  VisitGuard& operator=(const VisitGuard&) = delete;

 private:
  std::map<std::string, std::string>& visiting_;
  std::string ref_;
};

}  // namespace

Result<modrinth::DetailedProject> fetchProject(std::stop_token stop, modrinth::Client& client,
                                               const project::Manifest& manifest, const std::string& ref) {
  LUMVEX_TRY_ASSIGN(modrinth::DetailedProject project, client.Get(std::move(stop), ref));
  // The kind depends on the manifest's platform, so the later checks see the kind worked out here
  // and not the one the service sent.
  project.ProjectType = ProjectKind(project, manifest.Project.Platform);
  return project;
}

keptVersions LockedPlacements(const project::Lock& lock) {
  keptVersions kept;
  for (const project::Package& package : lock.Packages) {
    if (package.Source != project::Source::Modrinth) continue;
    // versionID stays unset and `moves` false, so keepVersion matches no listed version and the
    // rules choose one, while the kind and sides still apply.
    kept[package.ProjectID] = {.kind = package.Type, .packed = SidesOfEnv(package.Env)};
  }
  return kept;
}

std::string installedType(const lockedChoice& locked, const std::vector<modrinth::Version>& listed) {
  if (!locked.versionType.empty()) return locked.versionType;
  const auto installed = std::ranges::find(listed, locked.versionID, &modrinth::Version::ID);
  // A version missing from the list, or of a type that StabilityOf does not rank above zero,
  // counts as a release, the strictest reading.
  return installed != listed.end() && StabilityOf(installed->VersionType) > 0 ? installed->VersionType : "release";
}

bool olderThanInstalled(const modrinth::Version& version, const lockedChoice& locked) {
  // Equal numbers are not older, so the installed version itself stays a candidate in
  // notOlderThan.
  return jarmeta::CompareVersions(version.VersionNumber, locked.versionNumber) < 0;
}

std::vector<modrinth::Version> notOlderThan(const std::vector<modrinth::Version>& versions,
                                            const lockedChoice& locked) {
  std::vector<modrinth::Version> kept;
  for (const modrinth::Version& version : versions) {
    if (!olderThanInstalled(version, locked)) kept.push_back(version);
  }
  return kept;
}

void keepLockedKind(const keptVersions& kept, modrinth::DetailedProject& project) {
  const auto locked = kept.find(project.ID);
  // A lock entry without a kind, or with one the project no longer admits, leaves the kind that
  // fetchProject worked out.
  if (locked != kept.end() && !locked->second.kind.empty() && AdmitsKind(project, locked->second.kind)) {
    project.ProjectType = locked->second.kind;
  }
}

Side packedSides(const keptVersions& kept, const std::string& projectID) {
  const auto locked = kept.find(projectID);
  return locked == kept.end() ? Side::None : locked->second.packed;
}

bool IsPinnedConstraint(std::string_view constraint) { return !constraint.empty() && constraint != "*"; }

// The walk and the requests sent ahead both build their filter here, so that they ask for the same
// list and the walk can use the answer already on its way.
modrinth::GetVersionsReq versionsFilter(const project::Manifest& manifest) {
  modrinth::GetVersionsReq request;
  request.GameVersions = {manifest.Project.Minecraft};
  request.IncludeChangelog = false;
  return request;
}

bool isRequiredDependency(const modrinth::VersionDependency& dependency) {
  return dependency.DependencyType == "required" || dependency.DependencyType.empty();
}

Result<std::string> dependencyIdentity(std::stop_token stop, modrinth::Client& client,
                                       const modrinth::VersionDependency& dependency) {
  // With neither ID this returns the empty project ID, which followDependencies reports as an
  // error.
  if (!dependency.ProjectID.empty() || dependency.VersionID.empty()) return dependency.ProjectID;
  LUMVEX_TRY_ASSIGN(modrinth::Version version, client.GetVersion(std::move(stop), dependency.VersionID));
  return version.ProjectId;
}

Result<void> resolver::resolve(const std::string& ref, const std::string& versionID, bool direct) {
  if (auto it = resolved_.find(ref); it != resolved_.end()) {
    FullProject& entry = it->second;
    // An unpinned request accepts whatever version was chosen before. A pin does not: if B was
    // chosen at v1 and another project then requires B at v2, the walk fails and conflict_ keeps
    // both IDs for the caller.
    if (!versionID.empty() && versionID != entry.Version.ID) {
      conflict_ =
          pinConflict{entry.Project.ID, entry.Project.Title, entry.Version.ID, entry.Version.VersionNumber, versionID};
      return Fail(fmt::format("conflicting requirements for {}: versions {} and {}", quote(entry.Project.Title),
                              entry.Version.ID, versionID));
    }
    // The mark is only ever cleared here, so a project that is both wanted directly and required
    // by another ends up as direct, whichever came first.
    if (direct) entry.IsDependency = false;
    return {};
  }
  if (const auto cycle = visiting_.find(ref); cycle != visiting_.end()) {
    return Fail(fmt::format("dependency cycle involving project {}", quote(cycle->second)));
  }
  VisitGuard guard(visiting_, ref);

  FullProject chosen;
  if (const FullProject* choice = heldChoice(ref, versionID)) {
    chosen = *choice;
  } else {
    LUMVEX_TRY_ASSIGN(chosen, askedChoice(ref, versionID));
  }
  // From here on a cycle error can name the project by its title.
  visiting_[ref] = chosen.Project.Title;
  chosen.IsDependency = !direct;
  // Recorded before its dependencies are followed, so a cycle back to this
  // project finds it chosen.
  const FullProject& stored = resolved_[chosen.Project.ID] = std::move(chosen);
  if (onChosen_) onChosen_(resolved_.size());
  {
    // Marks the project as dealt with, so no guess is started for it any more. The lock must be
    // released before askAhead, which takes the same non-recursive mutex.
    std::lock_guard lock(aheadMutex_);
    askedAhead_.insert(stored.Project.ID);
  }
  askAhead(stored.Version);
  // `stored` refers to a node of a std::map, so it stays valid while the recursion inserts further
  // projects.
  return followDependencies(stored);
}

Result<FullProject> resolver::askedChoice(const std::string& ref, const std::string& versionID) {
  FullProject chosen;
  LUMVEX_TRY_ASSIGN(chosen.Project, fetchProject(stop_, client_, manifest_, ref));
  // This must come before the version is chosen, since the version checks take the project with
  // its kind.
  keepLockedKind(kept_, chosen.Project);
  if (!versionID.empty()) {
    LUMVEX_TRY_ASSIGN(chosen.Version, pinnedVersion(chosen.Project, versionID));
    return chosen;
  }
  const modrinth::GetVersionsReq filter = versionsFilter(manifest_);
  LUMVEX_TRY_ASSIGN(std::vector<modrinth::Version> versions, client_.GetVersions(stop_, chosen.Project.ID, filter));
  if (!keepVersion(versions, chosen)) {
    // Only the walk passes a callback that writes notices_. Guesses pass none, which keeps the
    // lines from appearing twice and other threads away from the vector.
    LUMVEX_TRY(chooseVersion(versions, chosen, [this](const std::string& line) { notices_.push_back(line); }));
  }
  return chosen;
}

Result<void> resolver::chooseVersion(const std::vector<modrinth::Version>& versions, FullProject& chosen,
                                     const std::function<void(const std::string&)>& notice) const {
  const auto entry = channels_.find(chosen.Project.ID);
  // A project without a channel entry passes an empty one, and channelOf settles the result from
  // the manifest.
  const std::string channel = channelOf(manifest_, entry == channels_.end() ? "" : entry->second);
  const auto locked = kept_.find(chosen.Project.ID);
  const Side packed = packedSides(kept_, chosen.Project.ID);
  if (locked == kept_.end() || !locked->second.moves) {
    return applicableInChannel(versions, manifest_, channel, chosen, notice, packed);
  }
  // Without a channel a package that moves stays at least as stable as the
  // version installed, quietly. Every version at least as new as the
  // installed one failing the project (its Minecraft version or platform
  // changed by hand, say), an older one is what it needs.
  const std::string within = channel.empty() ? installedType(locked->second, versions) : channel;
  // The conditional makes a temporary std::function, empty when there is no channel, and the const
  // reference keeps it alive to the end of the method.
  const auto& told = channel.empty() ? nullptr : notice;
  // A failure here is dropped and the whole list tried instead. With 1.5 installed and 1.6 and 1.4
  // listed, the first call sees only 1.6; if that does not suit the project, the second may take
  // 1.4.
  if (applicableInChannel(notOlderThan(versions, locked->second), manifest_, within, chosen, told, packed)) return {};
  return applicableInChannel(versions, manifest_, within, chosen, told, packed);
}

const FullProject* resolver::heldChoice(const std::string& ref, const std::string& versionID) const {
  const auto choice = held_.find(ref);
  if (choice == held_.end()) return nullptr;
  const FullProject& fp = choice->second;
  const auto locked = kept_.find(ref);
  // Without a pin the project must be one the run keeps and does not move; with a pin only the
  // version ID counts, even for a package that may move.
  const bool taken = versionID.empty() ? locked != kept_.end() && !locked->second.moves : versionID == fp.Version.ID;
  // As the version list of the Minecraft version would hold it.
  if (!taken ||
      std::ranges::find(fp.Version.GameVersions, manifest_.Project.Minecraft) == fp.Version.GameVersions.end()) {
    return nullptr;
  }
  // The result points into held_, so resolve copies it before changing IsDependency. A null result
  // is no error: the project is then asked for.
  return checkProject(manifest_, fp, packedSides(kept_, ref)) ? &fp : nullptr;
}

std::optional<std::string> resolver::heldProjectOf(const std::string& name, const project::Dependency& entry) const {
  for (const auto& [id, fp] : held_) {
    if (project::EntryNamesProject(name, entry, id, fp.Project.Slug)) return id;
  }
  return std::nullopt;
}

Result<std::string> resolver::identityOf(const modrinth::VersionDependency& dependency) {
  if (dependency.ProjectID.empty() && !dependency.VersionID.empty()) {
    // A held choice with this version already tells its project, which saves the GetVersion call.
    for (const auto& [id, fp] : held_) {
      if (fp.Version.ID == dependency.VersionID) return id;
    }
  }
  return dependencyIdentity(stop_, client_, dependency);
}

bool resolver::keepVersion(const std::vector<modrinth::Version>& versions, FullProject& chosen) const {
  const auto locked = kept_.find(chosen.Project.ID);
  // A package that may move is left to chooseVersion, which still uses the locked entry as its
  // lower bound.
  if (locked == kept_.end() || locked->second.moves) return false;
  const auto version = std::ranges::find(versions, locked->second.versionID, &modrinth::Version::ID);
  if (version == versions.end()) return false;
  // checkProject looks at project and version together, so the candidate is put in place first and
  // taken out again if it fails, leaving `chosen` clean for chooseVersion.
  chosen.Version = *version;
  if (checkProject(manifest_, chosen, locked->second.packed)) return true;
  chosen.Version = {};
  return false;
}

resolver::~resolver() {
  // This stops new guesses from starting but does not cancel requests in progress, which listen to
  // stop_. The guesses use this object's members, so the destructor must not return before they
  // end.
  ending_.request_stop();
  // A guess may start others while these are waited for.
  for (;;) {
    std::vector<std::future<void>> running;
    {
      std::lock_guard lock(aheadMutex_);
      // The futures are taken out under the lock but waited for outside it, because a running
      // guess may need the same mutex in askAhead. A guess adds its followers before it ends, so
      // an empty list after a full round of waiting means that none are left.
      running.swap(guesses_);
    }
    if (running.empty()) return;
    for (auto& guess : running) guess.wait();
  }
}

void resolver::askAhead(const modrinth::Version& version) {
  // Without the memo nothing sent ahead would be found again.
  if (!client_.Options().memo) return;
  const modrinth::GetVersionsReq filter = versionsFilter(manifest_);
  for (const modrinth::VersionDependency& dependency : version.Dependencies) {
    // Called from the walk and from guesses alike, so the stop is checked for each dependency and
    // a guess quits early once the resolver is going away.
    if (!isRequiredDependency(dependency) || ending_.stop_requested()) continue;
    if (dependency.ProjectID.empty()) {
      // Its project is known once this version is.
      const bool heldVersion = std::ranges::any_of(
          held_, [&](const auto& choice) { return choice.second.Version.ID == dependency.VersionID; });
      if (!dependency.VersionID.empty() && !heldVersion) client_.GetVersionAhead(stop_, dependency.VersionID);
      continue;
    }
    // A held choice is asked for only if the run cannot take it, seldom.
    if (held_.contains(dependency.ProjectID)) continue;
    std::lock_guard lock(aheadMutex_);
    // The insert is both test and claim: of several threads that reach the same project, one sends
    // the requests. It also ends the guessing on cyclic dependencies. The lock stays held to the
    // end of the iteration and so covers guesses_ too.
    if (!askedAhead_.insert(dependency.ProjectID).second) continue;
    client_.GetAhead(stop_, dependency.ProjectID);
    if (dependency.VersionID.empty()) {
      client_.GetVersionsAhead(stop_, dependency.ProjectID, filter);
    } else {
      client_.GetVersionAhead(stop_, dependency.VersionID);
    }
    // The future has to be stored, since the destructor of one from std::async waits for its
    // thread and dropping it would make this call block. The IDs are captured by copy because
    // `version` may be a guess's local variable, gone before the new thread reads it.
    guesses_.push_back(
        std::async(std::launch::async, [this, projectID = dependency.ProjectID, versionID = dependency.VersionID] {
          guessAhead(projectID, versionID);
        }));
  }
}

void resolver::guessAhead(const std::string& projectID, const std::string& versionID) {
  FullProject guess;
  // Repeats the calls askAhead has just sent, to wait for their answers. Errors are dropped here
  // and below, because the walk meets them itself if it gets to this project.
  Result<modrinth::DetailedProject> project = fetchProject(stop_, client_, manifest_, projectID);
  if (!project || ending_.stop_requested()) return;
  guess.Project = *std::move(project);
  keepLockedKind(kept_, guess.Project);
  if (!versionID.empty()) {
    Result<modrinth::Version> version = client_.GetVersion(stop_, versionID);
    if (!version) return;
    guess.Version = *std::move(version);
  } else {
    Result<std::vector<modrinth::Version>> versions =
        client_.GetVersions(stop_, guess.Project.ID, versionsFilter(manifest_));
    if (!versions) return;
    // The same order as in askedChoice, kept version first and then the rules; if the two drifted
    // apart, the guesses would ask for dependencies the walk never needs.
    if (!keepVersion(*versions, guess) && !chooseVersion(*versions, guess, nullptr)) return;
  }
  askAhead(guess.Version);
}

Result<modrinth::Version> resolver::pinnedVersion(const modrinth::DetailedProject& project,
                                                  const std::string& versionID) {
  LUMVEX_TRY_ASSIGN(modrinth::Version version, client_.GetVersion(stop_, versionID));
  // A version that names no project is let through; only a different project is an error.
  if (!version.ProjectId.empty() && version.ProjectId != project.ID) {
    return Fail(fmt::format("version {} does not belong to project {}", version.VersionNumber, quote(project.Title)));
  }
  const auto& supported = version.GameVersions;
  // A version fetched by its ID has not passed the Minecraft filter that version lists go through,
  // so it is checked here.
  if (std::find(supported.begin(), supported.end(), manifest_.Project.Minecraft) == supported.end()) {
    return Fail(fmt::format("project {} version {} does not support Minecraft {}", quote(project.Title),
                            version.VersionNumber, manifest_.Project.Minecraft));
  }
  LUMVEX_TRY(checkProject(manifest_, FullProject{project, version, false}, packedSides(kept_, project.ID)));
  return version;
}

Result<void> resolver::followDependencies(const FullProject& chosen) {
  const std::string& title = chosen.Project.Title;
  for (const modrinth::VersionDependency& dependency : chosen.Version.Dependencies) {
    // Optional and other dependencies are skipped before their identity is looked up, so they cost
    // no request and cannot fail the run.
    if (!isRequiredDependency(dependency)) continue;
    LUMVEX_TRY_ASSIGN(std::string identity, identityOf(dependency));
    if (identity.empty()) {
      return Fail(fmt::format("project {} contains a required dependency without a project identity", quote(title)));
    }
    // Each level of the recursion wraps the error with its own title, so a failure deep down names
    // the chain that led to it. Projects chosen before the failure stay in resolved_.
    if (auto result = resolve(identity, dependency.VersionID, false); !result) {
      return Fail(Error::Wrap(fmt::format("resolve dependency of {}", quote(title)), std::move(result).error()));
    }
  }
  return {};
}

Result<void> resolver::resolveManifestDependency(const std::string& projectID, const std::string& constraint) {
  if (!IsPinnedConstraint(constraint)) return resolve(projectID, "", true);
  // Refused before any request: ">=1.2" would otherwise be looked up as a literal version number.
  if (constraint.starts_with('<') || constraint.starts_with('>') || constraint.starts_with('=')) {
    return Fail(
        fmt::format("version ranges are not supported: use {} or an exact provider version number or ID", quote("*")));
  }
  // A pin of the very version the lock holds needs no list.
  if (const auto choice = held_.find(projectID); choice != held_.end() && choice->second.Version.ID == constraint) {
    return resolve(projectID, constraint, true);
  }
  const modrinth::GetVersionsReq filter = versionsFilter(manifest_);
  LUMVEX_TRY_ASSIGN(std::vector<modrinth::Version> versions, client_.GetVersions(stop_, projectID, filter));
  std::optional<std::string> versionID = pinnedVersionID(versions, constraint);
  if (!versionID) {
    // The project is fetched only to put its title in the error; if that fetch fails, its own
    // error is returned instead.
    LUMVEX_TRY_ASSIGN(const modrinth::DetailedProject project, fetchProject(stop_, client_, manifest_, projectID));
    return Fail(noPinnedVersion(manifest_, project, constraint));
  }
  // A pin by number goes on as the ID it matched, since resolve compares version IDs.
  return resolve(projectID, *versionID, true);
}

std::optional<std::string> pinnedVersionID(const std::vector<modrinth::Version>& versions,
                                           const std::string& constraint) {
  // The whole list is searched by ID before any number is considered, so an ID match wins even
  // when an earlier entry has the constraint as its number.
  auto match = std::ranges::find(versions, constraint, &modrinth::Version::ID);
  if (match == versions.end()) match = std::ranges::find(versions, constraint, &modrinth::Version::VersionNumber);
  if (match == versions.end()) return std::nullopt;
  return match->ID;
}

Error noPinnedVersion(const project::Manifest& manifest, const modrinth::DetailedProject& project,
                      const std::string& constraint) {
  return Error(fmt::format("project {} has no version matching manifest constraint {} for Minecraft {} on {}",
                           quote(project.Title), quote(constraint), manifest.Project.Minecraft,
                           NormalizedPlatform(manifest.Project.Platform)));
}

std::vector<project::PackageDependency> packageDependencies(const std::map<std::string, FullProject>& byID,
                                                            const modrinth::Version& version) {
  std::map<std::string, project::PackageDependency> edges;
  for (const modrinth::VersionDependency& dependency : version.Dependencies) {
    const bool required = isRequiredDependency(dependency);
    // An untyped dependency already counts as required, so this drops the remaining types, such as
    // "incompatible".
    if (!required && dependency.DependencyType != "optional") continue;
    std::string pid = dependency.ProjectID;
    std::string vid = dependency.VersionID;
    if (auto it = byID.find(pid); it != byID.end()) {
      // The version chosen in this run replaces the one the dependency names. A project outside
      // the run, say an optional one nobody installed, keeps the IDs as given.
      vid = it->second.Version.ID;
    } else if (pid.empty() && !vid.empty()) {
      for (const auto& [id, fp] : byID) {
        if (fp.Version.ID == vid) {
          pid = id;
          break;
        }
      }
    }
    if (pid.empty() && vid.empty()) continue;
    // The prefix keeps a version whose project is unknown apart from the keys that are project
    // IDs.
    const std::string key = pid.empty() ? "version:" + vid : pid;
    project::PackageDependency edge{pid, vid, required};
    // Two dependencies on one project become one edge, required if either is: an optional entry
    // and a required one give a single required edge in either order.
    if (auto old = edges.find(key); old != edges.end()) edge.Required = edge.Required || old->second.Required;
    edges[key] = std::move(edge);
  }
  std::vector<project::PackageDependency> result;
  for (auto& [key, edge] : edges) result.push_back(std::move(edge));
  // The map's order follows its keys, where "version:" entries fall among the project IDs. Sorting
  // by the fields puts edges without a project first and makes the result independent of the order
  // the service listed.
  std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
    return std::tie(a.ProjectID, a.VersionID) < std::tie(b.ProjectID, b.VersionID);
  });
  return result;
}

}  // namespace lumvex::install
