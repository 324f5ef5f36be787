#pragma once

#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "modrinth/client.h"
#include "project/install_record.h"
#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::install {

// Slugs by project ID.
using SlugMap = std::map<std::string, std::string>;

// The slug `slugs` knows for a project, or "" when it knows none.
std::string slugOf(const SlugMap& slugs, const std::string& projectID);

// The slugs the install record knows for these projects.
SlugMap recordedSlugs(const project::InstallRecord& record, const std::vector<std::string>& projectIDs);

// Adds the slugs of the projects among `projectIDs` that `slugs` does not
// know, asked of the service in bulk; nothing is asked when it knows all.
Result<void> lookUpMissingSlugs(std::stop_token stop, modrinth::Client& client,
                                const std::vector<std::string>& projectIDs, SlugMap& slugs);

// The project IDs of the lock's "modrinth" packages, in lock order.
std::vector<std::string> lockedProjectIDs(const project::Lock& lock);

// The remote manifest entries that name no "modrinth" package of the lock,
// by project_id, ID or the slug known for the package.
std::vector<std::string> EntriesWithoutPackage(const project::Manifest& manifest, const project::Lock& lock,
                                               const SlugMap& slugs);

// The slugs manifest entries can be matched by: the record's, and when an
// entry matches no package by them and some package's slug is unknown, the
// service's answer for the unknown ones (none without a client: a run that
// may not connect).
Result<SlugMap> SlugsForManifest(std::stop_token stop, modrinth::Client* client, const project::Manifest& manifest,
                                 const project::Lock& lock, const project::InstallRecord& record);

}  // namespace lumvex::install
