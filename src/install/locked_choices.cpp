/*
 * Builds the resolver's choices for packages that stay at their locked version from one bulk
 * lookup. A first pass over the lock gathers the version IDs, and a second pairs each answer with
 * its package by that ID, so the answers may come in any order or be absent.
 */
#include "install/locked_choices.h"

#include <algorithm>

namespace lumvex::install {

Result<std::map<std::string, FullProject>> lockedChoices(Environment& env, const project::Lock& lock,
                                                         const keptVersions& kept, const SlugMap& slugs) {
  std::map<std::string, const project::Package*> packages;
  std::vector<std::string> versionIDs;
  for (const project::Package& package : lock.Packages) {
    const auto locked = kept.find(package.ProjectID);
    if (package.Source != project::Source::Modrinth || locked == kept.end() || locked->second.moves) continue;
    // A package whose locked version is not the kept one is passed over, and so is a second
    // package with a version ID already gathered, so no ID is asked for twice.
    if (locked->second.versionID != package.VersionID || !packages.emplace(package.VersionID, &package).second) {
      continue;
    }
    versionIDs.push_back(package.VersionID);
  }
  std::map<std::string, FullProject> choices;
  if (versionIDs.empty()) return choices;
  LUMVEX_TRY_ASSIGN(std::vector<modrinth::Version> versions, env.client.GetVersionsByID(env.stop, versionIDs));
  for (modrinth::Version& version : versions) {
    const auto package = packages.find(version.ID);
    // An answer for a version not asked for, or of another project, is no
    // record of the lock's.
    if (package == packages.end() || version.ProjectId != package->second->ProjectID) continue;
    const project::Package& locked = *package->second;
    FullProject choice;
    choice.Project.ID = locked.ProjectID;
    choice.Project.Title = locked.Name;
    choice.Project.ProjectType = locked.Type;
    choice.Project.Slug = slugOf(slugs, locked.ProjectID);
    choice.Version = std::move(version);
    choices[locked.ProjectID] = std::move(choice);
  }
  return choices;
}

}  // namespace lumvex::install
