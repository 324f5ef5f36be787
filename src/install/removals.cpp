/*
 * Compares a run's plans with what the lock and the install record say is on disk, and sorts the
 * old files into those to delete and those to leave. It gathers the paths that must stay, then the
 * updates and moves, because the last step, which looks at each old file, uses all three. It
 * deletes nothing itself.
 */
#include "install/removals.h"

#include <map>
#include <set>

#include "install/apply.h"
#include "jarmeta/version_range.h"
#include "project/paths.h"

namespace lumvex::install {

RemovalPlan planRemovals(const project::Manifest& manifest, const project::Lock& previous,
                         const project::InstallRecord& record, const std::vector<PackagePlan>& plans,
                         digestsAhead& digests) {
  // Paths no removal may touch: those of this run and the user's own.
  std::set<std::string> kept;
  for (const PackagePlan& plan : plans) kept.insert(plan.Path);
  for (const project::Package& package : previous.Packages) {
    if (carriedOver(manifest, package)) kept.insert(package.Path);
  }

  RemovalPlan removals;
  std::set<std::string> updated;
  for (const PackagePlan& plan : plans) {
    const FullProject& chosen = plan.Project;
    const project::Package* old = previous.Find(project::Source::Modrinth, chosen.Project.ID);
    // The same version ID is no update even when the path differs; a move is known by MovedFrom
    // below.
    if (old == nullptr || old->VersionID == chosen.Version.ID) continue;
    const std::string& from = old->Version;
    const std::string& to = chosen.Version.VersionNumber;
    removals.updates.push_back({chosen.Project.Title, from, to, jarmeta::CompareVersions(to, from) < 0});
    updated.insert(chosen.Project.ID);
  }
  std::set<std::string> moved;
  for (const PackagePlan& plan : plans) {
    if (!plan.MovedFrom.empty()) moved.insert(plan.MovedFrom);
  }

  const auto consider = [&](const std::string& title, const std::string& version, const std::string& path,
                            const std::string& sha512, bool replaced) {
    // The insert also marks the path as seen, so a file named by both the lock and the record is
    // judged once, by its lock entry.
    if (!kept.insert(path).second) return;
    if (!inInstallDirectory(manifest, path)) return;
    auto matches = digests.Matches(path, sha512);
    // Other read errors fall through to `changed`, so a file whose bytes cannot be checked stays.
    if (!matches && matches.error().IsNotExist()) return;
    if (matches && *matches) {
      removals.removes.push_back({title, version, path, replaced || moved.contains(path)});
    } else {
      removals.changed.push_back(path);
    }
  };
  for (const project::Package& package : previous.Packages) {
    if (package.Source == project::Source::Local) continue;
    consider(package.Name, package.Version, package.Path, package.SHA512, updated.contains(package.ProjectID));
  }
  for (const project::InstalledFile& file : record.Files) {
    consider(file.Name, file.Version, file.Path, file.SHA512, false);
  }
  return removals;
}

}  // namespace lumvex::install
