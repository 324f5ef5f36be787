/*
 * Builds the map from project ID to slug by which manifest entries are matched to locked packages,
 * going to the service only when local data falls short. SlugsForManifest runs the steps in order:
 * IDs from the lock, slugs from the install record, a trial match of the entries, then one lookup
 * that fills the gaps in the same map.
 */
#include "install/project_slugs.h"

#include <algorithm>

#include "install/apply.h"

namespace lumvex::install {

std::string slugOf(const SlugMap& slugs, const std::string& projectID) {
  const auto slug = slugs.find(projectID);
  return slug == slugs.end() ? "" : slug->second;
}

SlugMap recordedSlugs(const project::InstallRecord& record, const std::vector<std::string>& projectIDs) {
  SlugMap slugs;
  for (const std::string& id : projectIDs) {
    const project::InstalledFile* file = record.FindProject(id);
    // An empty slug is left out rather than stored, since lookUpMissingSlugs goes by the key alone
    // and would take the project as known.
    if (file != nullptr && !file->Slug.empty()) slugs[id] = file->Slug;
  }
  return slugs;
}

Result<void> lookUpMissingSlugs(std::stop_token stop, modrinth::Client& client,
                                const std::vector<std::string>& projectIDs, SlugMap& slugs) {
  std::vector<std::string> unknown;
  std::ranges::copy_if(projectIDs, std::back_inserter(unknown),
                       [&](const std::string& id) { return !slugs.contains(id); });
  if (unknown.empty()) return {};
  LUMVEX_TRY_ASSIGN(const std::vector<modrinth::DetailedProject> projects, client.GetProjects(stop, unknown));
  // Keyed by the ID in the answer; a project the answer leaves out stays absent from the map, and
  // slugOf then gives "".
  for (const modrinth::DetailedProject& project : projects) slugs[project.ID] = project.Slug;
  return {};
}

std::vector<std::string> lockedProjectIDs(const project::Lock& lock) {
  std::vector<std::string> ids;
  for (const project::Package& package : lock.Packages) {
    if (package.Source == project::Source::Modrinth && !package.ProjectID.empty()) ids.push_back(package.ProjectID);
  }
  return ids;
}

std::vector<std::string> EntriesWithoutPackage(const project::Manifest& manifest, const project::Lock& lock,
                                               const SlugMap& slugs) {
  std::vector<std::string> names;
  if (!manifest.Dependencies) return names;
  for (const auto& [name, entry] : *manifest.Dependencies) {
    if (entry.IsLocal()) continue;
    if (lock.FindEntry(name, entry, slugs) == nullptr) names.push_back(name);
  }
  return names;
}

Result<SlugMap> SlugsForManifest(std::stop_token stop, modrinth::Client* client, const project::Manifest& manifest,
                                 const project::Lock& lock, const project::InstallRecord& record) {
  const std::vector<std::string> ids = lockedProjectIDs(lock);
  SlugMap slugs = recordedSlugs(record, ids);
  // The null test comes first because the client is dereferenced below. An unmatched entry doesn't
  // tell which package it means, so slugs are looked up for all locked IDs still without one.
  if (client != nullptr && !EntriesWithoutPackage(manifest, lock, slugs).empty()) {
    LUMVEX_TRY(lookUpMissingSlugs(stop, *client, ids, slugs));
  }
  return slugs;
}

}  // namespace lumvex::install
