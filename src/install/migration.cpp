/*
 * Works out which Modrinth projects can move to the Minecraft version and platform of a target
 * manifest, and reports each as moving, blocked or dropped. A walk starts at the manifest's
 * entries, takes one version per project and follows its required dependencies, noting the outcome
 * in chosen_ and blocked_. It does not go back on a choice: when choices clash, the solver decides
 * afresh for the entries not blocked. The rows are then read from those two maps and the lock.
 * PackagesOffTarget answers a separate question, whether the versions already locked fit a
 * manifest.
 */
#include "install/migration.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "base/ascii.h"
#include "base/quote.h"
#include "install/channel.h"
#include "install/compatibility.h"
#include "install/newest_versions.h"
#include "install/project_slugs.h"
#include "install/resolver.h"
#include "install/solver.h"
#include "project/project_names.h"

namespace lumvex::install {
namespace {

// A remote entry of the manifest and the project it names.
struct namedRoot {
  std::string name;
  std::string projectID;
  // Points into the target manifest's dependencies, so the manifest must stay unchanged while the
  // root is in use.
  const project::Dependency* entry = nullptr;
};

// Serves a single Run, which fills the maps below and does not reset them first. The environment,
// loaded project and target are held by reference, and packages_ points into the lock, so all of
// them must outlive the check.
class migrationCheck {
 public:
  migrationCheck(Environment& env, const LoadedProject& loaded, const project::Manifest& target)
      : env_(env), loaded_(loaded), target_(target) {}

  Result<MigrationReport> Run() {
    for (const project::Package& package : loaded_.lock.lock.Packages) {
      if (package.Source == project::Source::Modrinth) packages_[package.ProjectID] = &package;
    }
    // Names come before the bulk request, because askInBulk finds a package's channel through
    // roots_; with no roots yet, every entry's own channel would be taken as unset.
    LUMVEX_TRY(nameRoots());
    LUMVEX_TRY(askInBulk());
    // The walk's order: pinned entries first, so that their versions win.
    for (const bool pinned : {true, false}) {
      for (const namedRoot& root : roots_) {
        if (IsPinnedConstraint(root.entry->Version) == pinned) LUMVEX_TRY(reachRoot(root));
      }
    }
    MigrationReport report;
    // What a blocked project holds back is known before the search, which
    // then leaves those entries out.
    blockRequirers();
    // The walk notices only pins and named versions that differ from a choice. Versions that
    // exclude each other are looked for here, once all choices are known.
    if (conflict_ || holdsIncompatibleVersions(chosen_)) {
      LUMVEX_TRY(searchEveryChoice(report));
      // The search has either replaced the choices or blocked more projects, so what they hold
      // back is worked out again.
      blockRequirers();
    }
    report.rows = rows();
    for (const namedRoot& root : roots_) {
      if (blocked_.contains(root.projectID)) report.blockedEntries.push_back(root.name);
    }
    return report;
  }

 private:
  // The newest version for the target of every locked package, by project.
  Result<void> askInBulk() {
    // Packages that share loaders and version types are grouped under one filter, so that they can
    // be asked for together.
    std::map<versionFilter, std::vector<std::string>> digests;
    std::map<std::string, std::string> projectOfDigest;
    for (const auto& [id, package] : packages_) {
      // A package without a digest gets no bulk answer; the walk reads its version list instead.
      if (package->SHA512.empty()) continue;
      const versionFilter asked{loadersOfKind(package->Type, target_.Project.Platform),
                                versionTypesWithin(channelOf(target_, entryChannel(id)))};
      // The same lowercased text is sent and used as the key of projectOfDigest, so the case in
      // the lock cannot part an answer from its project.
      const std::string digest = AsciiLower(package->SHA512);
      digests[asked].push_back(digest);
      projectOfDigest[digest] = id;
    }
    LUMVEX_TRY_ASSIGN(auto answered, newestVersions(env_.stop, env_.client, digests, target_.Project.Minecraft));
    for (auto& [digest, version] : answered) {
      const auto project = projectOfDigest.find(digest);
      if (project != projectOfDigest.end()) newest_[project->second] = std::move(version);
    }
    return {};
  }

  // The project of every remote manifest entry: the locked package it
  // names, else the service's answer for it.
  Result<void> nameRoots() {
    // With no dependencies there are no roots, the walk chooses nothing, and every locked Modrinth
    // package ends up as dropped.
    if (!target_.Dependencies) return {};
    const project::Lock& lock = loaded_.lock.lock;
    LUMVEX_TRY_ASSIGN(const SlugMap slugs,
                      SlugsForManifest(env_.stop, &env_.client, target_, lock, loaded_.record.record));
    for (const auto& [name, entry] : *target_.Dependencies) {
      if (entry.IsLocal()) continue;
      namedRoot root{.name = name, .entry = &entry};
      for (const auto& [id, package] : packages_) {
        if (project::EntryNamesProject(name, entry, id, slugOf(slugs, id))) root.projectID = id;
      }
      if (root.projectID.empty()) {
        // An entry that matches no locked package is looked up by its project ID when it gives
        // one, else by its name. A failure here ends the check, since the walk cannot start from
        // an unnamed project.
        auto project = fetchProject(env_.stop, env_.client, target_, entry.ProjectID.empty() ? name : entry.ProjectID);
        if (!project)
          return Fail(Error::Wrap(fmt::format("resolve manifest dependency {}", quote(name)), project.error()));
        root.projectID = project->ID;
        // Kept so that projectOf finds the record later without a second request.
        projects_[project->ID] = *std::move(project);
      }
      roots_.push_back(std::move(root));
    }
    return {};
  }

  // Empty both when no entry names the project and when its entry sets no channel; channelOf then
  // decides from the target manifest.
  std::string entryChannel(const std::string& projectID) const {
    for (const namedRoot& root : roots_) {
      if (root.projectID == projectID) return root.entry->Channel;
    }
    return "";
  }

  // The project record the rules need: the lock's when it holds the
  // project, else the service's.
  Result<modrinth::DetailedProject> projectOf(const std::string& id) {
    if (const auto known = projects_.find(id); known != projects_.end()) return known->second;
    modrinth::DetailedProject project;
    if (const auto package = packages_.find(id); package != packages_.end()) {
      // A record made from the lock has only its ID, title and kind; the other fields keep their
      // defaults. It saves a request per locked project.
      project.ID = id;
      project.Title = package->second->Name;
      project.ProjectType = package->second->Type;
    } else {
      LUMVEX_TRY_ASSIGN(project, fetchProject(env_.stop, env_.client, target_, id));
    }
    projects_[id] = project;
    return project;
  }

  // The bulk answer for a project when the manifest takes it and `fits`.
  template <class Fits>
  std::optional<modrinth::Version> answered(const modrinth::DetailedProject& project, Fits fits) const {
    // An empty result means that the bulk answer does not serve, not that no version exists.
    // Callers go on to ask the service before they block anything.
    const auto found = newest_.find(project.ID);
    if (found == newest_.end() || !fits(found->second)) return std::nullopt;
    if (!checkProject(target_, FullProject{project, found->second, false})) return std::nullopt;
    return found->second;
  }

  Result<std::vector<modrinth::Version>> versionsOf(const std::string& id) {
    return env_.client.GetVersions(env_.stop, id, versionsFilter(target_));
  }

  std::string targetText() const {
    return fmt::format("Minecraft {} on {}", target_.Project.Minecraft, NormalizedPlatform(target_.Project.Platform));
  }
  std::string noVersion() const { return "no version for " + targetText(); }

  // The first reason stays, as emplace does nothing for a project that is already blocked.
  void block(const std::string& id, std::string reason) { blocked_.emplace(id, std::move(reason)); }

  Result<void> reachRoot(const namedRoot& root) {
    const std::string& constraint = root.entry->Version;
    if (const auto known = chosen_.find(root.projectID); known != chosen_.end()) {
      // Reached before as a dependency of another entry.
      const modrinth::Version& version = known->second.Version;
      // A pin may give a version's ID or its number. If an entry is pinned to 1.2.0 and the walk
      // already took 1.3.0 for another project's sake, the choice stays for now and conflict_
      // sends the whole question to the solver. An unpinned entry accepts whatever was taken.
      if (IsPinnedConstraint(constraint) && version.ID != constraint && version.VersionNumber != constraint) {
        conflict_ = true;
      }
      return {};
    }
    if (blocked_.contains(root.projectID)) return {};
    FullProject fp;
    LUMVEX_TRY_ASSIGN(fp.Project, projectOf(root.projectID));
    if (IsPinnedConstraint(constraint)) {
      const auto pinned = [&](const modrinth::Version& v) {
        return v.ID == constraint || v.VersionNumber == constraint;
      };
      // The bulk answer is the newest version, so it serves a pin only when the pin names that
      // very one; otherwise the list is searched.
      if (auto version = answered(fp.Project, pinned)) {
        fp.Version = *std::move(version);
        return choose(std::move(fp));
      }
      LUMVEX_TRY_ASSIGN(const std::vector<modrinth::Version> versions, versionsOf(root.projectID));
      const auto match = std::ranges::find_if(versions, pinned);
      const std::string pinnedTo = fmt::format("pinned to {} in lumvex.toml", constraint);
      // A pin that cannot be met blocks its project and returns success, so that the walk goes on
      // and the report covers the other entries too.
      if (match == versions.end()) {
        block(root.projectID, fmt::format("{}; version {} is not for {}", pinnedTo, constraint, targetText()));
        return {};
      }
      fp.Version = *match;
      if (auto accepted = checkProject(target_, fp); !accepted) {
        block(root.projectID, fmt::format("{}; {}", pinnedTo, accepted.error().Message()));
        return {};
      }
      return choose(std::move(fp));
    }
    return reachUnpinned(std::move(fp), root.entry->Channel);
  }

  Result<void> reachUnpinned(FullProject fp, const std::string& entryChannel) {
    const std::string channel = channelOf(target_, entryChannel);
    // Without a channel the run moves a package as update does: to no
    // version less stable than the one installed, when that one is there
    // too, which only the version list tells.
    const auto stable = [&](const modrinth::Version& v) { return !channel.empty() || StabilityOf(v.VersionType) == 0; };
    // Stability 0 needs no comparison with the installed version, so such an answer is taken at
    // once. With no channel set, any other answer leads to the version list.
    if (auto version = answered(fp.Project, stable)) {
      fp.Version = *std::move(version);
      return choose(std::move(fp));
    }
    LUMVEX_TRY_ASSIGN(const std::vector<modrinth::Version> versions, versionsOf(fp.Project.ID));
    if (versions.empty()) {
      block(fp.Project.ID, noVersion());
      return {};
    }
    if (channel.empty() && packages_.contains(fp.Project.ID)) {
      const auto installed =
          std::ranges::find(versions, packages_.at(fp.Project.ID)->VersionID, &modrinth::Version::ID);
      // The installed version sets the limit only when the target's list holds it as well.
      // Otherwise, or when nothing within the limit applies, the channel rule below decides. Both
      // finders put the version they settle on into `fp`, which is what choose then stores.
      if (installed != versions.end() &&
          applicableVersion(versionsWithin(versions, StabilityOf(installed->VersionType)), target_, fp)) {
        return choose(std::move(fp));
      }
    }
    if (auto accepted = applicableInChannel(versions, target_, channel, fp, nullptr); !accepted) {
      block(fp.Project.ID, accepted.error().Message());
      return {};
    }
    return choose(std::move(fp));
  }

  Result<void> reachDependency(const std::string& id, const std::string& versionID, const std::string& requirer) {
    if (const auto known = chosen_.find(id); known != chosen_.end()) {
      // A dependency that names a version other than the one taken does not replace it; it only
      // marks the conflict. One that names no version is content with any choice.
      if (!versionID.empty() && versionID != known->second.Version.ID) conflict_ = true;
      return {};
    }
    if (blocked_.contains(id)) return {};
    FullProject fp;
    LUMVEX_TRY_ASSIGN(fp.Project, projectOf(id));
    // A project that is also an entry keeps the entry's channel.
    if (versionID.empty()) return reachUnpinned(std::move(fp), entryChannel(id));
    if (auto version = answered(fp.Project, [&](const modrinth::Version& v) { return v.ID == versionID; })) {
      fp.Version = *std::move(version);
      return choose(std::move(fp));
    }
    LUMVEX_TRY_ASSIGN(fp.Version, env_.client.GetVersion(env_.stop, versionID));
    // GetVersion fetches by ID alone, without the target's filter that versionsOf applies, so the
    // Minecraft version has to be compared here. Doing it before checkProject lets the reason name
    // the project that asks for this version.
    if (std::ranges::find(fp.Version.GameVersions, target_.Project.Minecraft) == fp.Version.GameVersions.end()) {
      block(id, fmt::format("{} requires version {}, which does not support Minecraft {}", requirer,
                            fp.Version.VersionNumber, target_.Project.Minecraft));
      return {};
    }
    if (auto accepted = checkProject(target_, fp); !accepted) {
      block(id, accepted.error().Message());
      return {};
    }
    return choose(std::move(fp));
  }

  // Takes the version and follows its required dependencies.
  Result<void> choose(FullProject fp) {
    const std::string id = fp.Project.ID;
    // Stored before the dependencies are followed, which ends cycles: if A needs B and B needs A,
    // the second arrival at A finds it in chosen_ and returns.
    const FullProject& stored = chosen_[id] = std::move(fp);
    const modrinth::Version version = stored.Version;
    const std::string title = stored.Project.Title;
    for (const modrinth::VersionDependency& dependency : version.Dependencies) {
      if (!isRequiredDependency(dependency)) continue;
      LUMVEX_TRY_ASSIGN(const std::string identity, dependencyIdentity(env_.stop, env_.client, dependency));
      if (identity.empty()) {
        // The project stays in chosen_ although it is now blocked; rows() looks at blocked_ first.
        // The loop goes on, so its other dependencies are still reached.
        block(id, "a required dependency of its version names no project");
        continue;
      }
      LUMVEX_TRY(reachDependency(identity, dependency.VersionID, title));
    }
    return {};
  }

  // Pins that meet other choices, or versions that exclude each other:
  // the search over every choice decides, for the entries not blocked.
  Result<void> searchEveryChoice(MigrationReport& report) {
    std::vector<wantedProject> wanted;
    // Pinned entries are listed first, in the order the walk used.
    for (const bool pinned : {true, false}) {
      for (const namedRoot& root : roots_) {
        if (IsPinnedConstraint(root.entry->Version) != pinned || blocked_.contains(root.projectID)) continue;
        wanted.push_back({root.projectID, root.entry->Version, root.name, true, root.entry->Channel});
      }
    }
    LUMVEX_TRY_ASSIGN(solution found, solve(env_.stop, target_, env_.client, {}, wanted));
    if (found.found) {
      // The solver's answer replaces every choice of the walk, including those made for entries
      // that are blocked and were not passed to it.
      chosen_ = std::move(found.chosen);
      return {};
    }
    report.explanation = std::move(found.explanation);
    // On failure the walk's choices stay, and only the projects the solver names are blocked. Run
    // then passes the block on to whatever needs them.
    for (const std::string& id : found.named) block(id, "no choice of versions satisfies every requirement");
    return {};
  }

  // The projects a chosen version requires, as far as the choices know
  // them: by project, or by the chosen version a dependency names.
  std::vector<std::string> requiredBy(const FullProject& fp) const {
    std::vector<std::string> ids;
    for (const modrinth::VersionDependency& dependency : fp.Version.Dependencies) {
      if (!isRequiredDependency(dependency)) continue;
      if (!dependency.ProjectID.empty()) {
        ids.push_back(dependency.ProjectID);
        continue;
      }
      for (const auto& [id, other] : chosen_) {
        // A dependency that gives only a version ID is matched against the chosen versions. If
        // none has that ID it adds nothing, since this method makes no requests.
        if (!dependency.VersionID.empty() && other.Version.ID == dependency.VersionID) ids.push_back(id);
      }
    }
    return ids;
  }

  // A project that needs a blocked one is blocked too, and so on up.
  void blockRequirers() {
    // Passes repeat until one blocks nothing new. If A needs B, B needs C and C is blocked, the
    // first pass visits A too early and blocks only B, the second blocks A, and the third ends the
    // loop. Each repeat needs a newly blocked project, so it must end.
    for (bool more = true; more;) {
      more = false;
      for (const auto& [id, fp] : chosen_) {
        if (blocked_.contains(id)) continue;
        for (const std::string& needed : requiredBy(fp)) {
          if (!blocked_.contains(needed)) continue;
          block(id, fmt::format("needs {}, which cannot move", titleOf(needed)));
          more = true;
          break;
        }
      }
    }
  }

  // The chosen projects that the entries still moving need.
  std::set<std::string> needed() const {
    std::set<std::string> reached;
    std::vector<std::string> pending;
    for (const namedRoot& root : roots_) {
      if (!blocked_.contains(root.projectID)) pending.push_back(root.projectID);
    }
    while (!pending.empty()) {
      const std::string id = pending.back();
      pending.pop_back();
      const auto fp = chosen_.find(id);
      // A project already reached is not expanded again, so cycles end. One without a chosen
      // version is left out, which lets rows() look up every returned ID in chosen_.
      if (fp == chosen_.end() || !reached.insert(id).second) continue;
      for (std::string& next : requiredBy(fp->second)) pending.push_back(std::move(next));
    }
    return reached;
  }

  // Falls back from the project record to the name in the lock, and to the bare ID when neither
  // knows the project.
  std::string titleOf(const std::string& id) const {
    if (const auto known = projects_.find(id); known != projects_.end()) return known->second.Title;
    if (const auto package = packages_.find(id); package != packages_.end()) return package->second->Name;
    return id;
  }

  std::vector<MigrationRow> rows() const {
    std::map<std::string, const namedRoot*> rootOf;
    for (const namedRoot& root : roots_) rootOf[root.projectID] = &root;
    const std::set<std::string> moving = needed();
    // The union of moving, blocked and locked projects, each once. A project chosen only for the
    // sake of blocked entries and absent from the lock gets no row.
    std::set<std::string> ids = moving;
    for (const auto& [id, reason] : blocked_) ids.insert(id);
    for (const auto& [id, package] : packages_) ids.insert(id);
    std::vector<MigrationRow> rows;
    for (const std::string& id : ids) {
      MigrationRow row{.projectID = id, .title = titleOf(id)};
      if (const auto root = rootOf.find(id); root != rootOf.end()) {
        row.entry = root->second->name;
        row.pinned = IsPinnedConstraint(root->second->entry->Version);
      }
      if (const auto package = packages_.find(id); package != packages_.end()) {
        row.versionID = package->second->VersionID;
        row.version = package->second->Version;
      }
      // Blocked is tested before moving because a project can have a chosen version and be blocked
      // all the same.
      if (const auto reason = blocked_.find(id); reason != blocked_.end()) {
        row.state = MigrationState::Blocked;
        row.reason = reason->second;
      } else if (moving.contains(id)) {
        const FullProject* fp = &chosen_.at(id);
        row.title = fp->Project.Title;
        row.newVersionID = fp->Version.ID;
        row.newVersion = fp->Version.VersionNumber;
        row.newVersionType = fp->Version.VersionType;
      } else {
        // Neither blocked nor needed by a moving entry, so the ID can only have come from the
        // lock.
        row.state = MigrationState::Dropped;
        row.reason = "nothing needs it any more";
      }
      rows.push_back(std::move(row));
    }
    // Rows with equal titles keep the order of their project IDs, so the same result is listed the
    // same way each time.
    std::ranges::stable_sort(rows, {}, &MigrationRow::title);
    return rows;
  }

  Environment& env_;
  const LoadedProject& loaded_;
  const project::Manifest& target_;
  std::map<std::string, const project::Package*> packages_;
  // Bulk answers by project ID, not yet judged by the manifest's rules; answered() does that on
  // each use.
  std::map<std::string, modrinth::Version> newest_;
  std::vector<namedRoot> roots_;
  std::map<std::string, modrinth::DetailedProject> projects_;
  // May hold projects that blocked_ holds too, so presence here alone does not mean that a project
  // moves.
  std::map<std::string, FullProject> chosen_;
  std::map<std::string, std::string> blocked_;
  // Set during the walk and not cleared; Run reads it once to decide on the search.
  bool conflict_ = false;
};

}  // namespace

std::size_t MigrationReport::Count(MigrationState state) const {
  return static_cast<std::size_t>(std::ranges::count(rows, state, &MigrationRow::state));
}

// The result points into `lock`, which must outlive it and keep its packages in place.
Result<std::vector<const project::Package*>> PackagesOffTarget(std::stop_token stop, modrinth::Client& client,
                                                               const project::Manifest& manifest,
                                                               const project::Lock& lock) {
  std::vector<std::string> versionIDs;
  for (const project::Package& package : lock.Packages) {
    if (package.Source == project::Source::Modrinth && !package.VersionID.empty())
      versionIDs.push_back(package.VersionID);
  }
  if (versionIDs.empty()) return std::vector<const project::Package*>{};
  LUMVEX_TRY_ASSIGN(const std::vector<modrinth::Version> versions, client.GetVersionsByID(std::move(stop), versionIDs));
  const std::string platform = NormalizedPlatform(manifest.Project.Platform);
  std::vector<const project::Package*> off;
  for (const project::Package& package : lock.Packages) {
    if (package.Source != project::Source::Modrinth) continue;
    const auto version = std::ranges::find(versions, package.VersionID, &modrinth::Version::ID);
    // A version the service did not return cannot be judged, so its package is not reported.
    if (version == versions.end()) continue;
    const bool forMinecraft =
        std::ranges::find(version->GameVersions, manifest.Project.Minecraft) != version->GameVersions.end();
    // A kind for which loadersOfKind gives no loaders fits any platform; for the others the
    // version itself must list support.
    const bool forPlatform =
        loadersOfKind(package.Type, platform).empty() || supportsLoader(version->Loaders, platform);
    if (!forMinecraft || !forPlatform) off.push_back(&package);
  }
  return off;
}

Result<MigrationReport> CheckMigration(Environment& env, const LoadedProject& loaded, const project::Manifest& target) {
  return migrationCheck(env, loaded, target).Run();
}

}  // namespace lumvex::install
