#include "install/locked_install.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/ascii.h"
#include "base/quote.h"
#include "install/cached_files.h"
#include "install/foreign_files.h"
#include "install/installed_file.h"
#include "install/jar_checks.h"
#include "install/plan_table.h"
#include "install/project_slugs.h"

namespace lumvex::install {
namespace {

// Local packages are the user's own files: lumvex cannot fetch them, so a
// missing or changed one stops the run before anything changes.
Result<void> checkLocalPackages(const project::Lock& lock) {
  for (const project::Package& package : lock.Packages) {
    if (package.Source != project::Source::Local) continue;
    LUMVEX_TRY_ASSIGN(const FileState state, InspectInstalledFile(package.Path, package.SHA512));
    if (state == FileState::Missing) return Fail(fmt::format("local package {} is missing", quote(package.Path)));
    if (state != FileState::Intact) {
      return Fail(fmt::format("local package {} has changed since it was locked", quote(package.Path)));
    }
  }
  return {};
}

// One plan per package lumvex can fetch, in title order: reused when its
// file is intact, else to download (a Modrinth file to fetch is filled in
// later; a "url" package's comes from its address).
Result<std::vector<packagePlan>> plansOf(const project::Lock& lock) {
  std::vector<packagePlan> plans;
  for (const project::Package& package : lock.Packages) {
    if (package.Source == project::Source::Local) continue;
    packagePlan plan;
    plan.Source = package.Source;
    plan.File.URL = package.URL;
    plan.Project.Project.ID = package.ProjectID;
    plan.Project.Project.Title = package.Name;
    plan.Project.Project.ProjectType = package.Type;
    plan.Project.Version.ID = package.VersionID;
    plan.Project.Version.VersionNumber = package.Version;
    plan.Project.Version.VersionType = package.VersionType;
    plan.Project.IsDependency = !package.Direct;
    plan.File.Hashes.Sha512 = package.SHA512;
    plan.File.Size = package.Size;
    plan.Path = package.Path;
    LUMVEX_TRY_ASSIGN(const FileState state, InspectInstalledFile(package.Path, package.SHA512));
    plan.Download = state != FileState::Intact;
    plans.push_back(std::move(plan));
  }
  std::ranges::stable_sort(plans, {}, [](const packagePlan& plan) { return plan.Project.Project.Title; });
  return plans;
}

// Where the install record says the plan's file was downloaded from, when
// it recorded this very file.
std::string recordedAddress(const project::InstallRecord& record, const packagePlan& plan) {
  const project::InstalledFile* file = record.FindPath(plan.Path);
  if (file == nullptr || !SameDigest(file->SHA512, plan.File.Hashes.Sha512)) return {};
  return file->URL;
}

// Where each plan to download comes from: the address the install record
// keeps for it, else, for a file the cache does not hold, asked in bulk,
// the file with the digest the lock records of the version the lock names.
// A cached file keeps its recorded address in case its entry is damaged.
Result<void> findDownloads(Environment& env, const project::InstallRecord& record, std::vector<packagePlan>& plans) {
  std::vector<std::string> versionIDs;
  for (packagePlan& plan : plans) {
    if (!plan.Download || plan.Source != project::Source::Modrinth) continue;
    plan.File.URL = recordedAddress(record, plan);
    if (plan.File.URL.empty() && !plan.Cached) versionIDs.push_back(plan.Project.Version.ID);
  }
  if (versionIDs.empty()) return {};
  LUMVEX_TRY_ASSIGN(const std::vector<modrinth::Version> versions, env.client.GetVersionsByID(env.stop, versionIDs));
  for (packagePlan& plan : plans) {
    if (!plan.Download || plan.Cached || !plan.File.URL.empty() || plan.Source != project::Source::Modrinth) continue;
    const auto version = std::ranges::find(versions, plan.Project.Version.ID, &modrinth::Version::ID);
    if (version == versions.end()) {
      return Fail(fmt::format("version {} of {} ({}) is no longer on Modrinth",
                              quote(plan.Project.Version.VersionNumber), quote(plan.Project.Project.Title),
                              plan.Project.Version.ID));
    }
    const auto file = std::ranges::find_if(version->Files, [&](const modrinth::VersionFiles& published) {
      return !published.Hashes.Sha512.empty() && SameDigest(published.Hashes.Sha512, plan.File.Hashes.Sha512);
    });
    if (file == version->Files.end()) {
      return Fail(fmt::format("version {} of {} has no file with the SHA-512 that lumvex.lock records for {}",
                              quote(plan.Project.Version.VersionNumber), quote(plan.Project.Project.Title),
                              quote(plan.Path)));
    }
    plan.Project.Version = *version;
    plan.File = *file;
  }
  return {};
}

void noteEntriesWithoutPackage(Environment& env, const loadedProject& loaded, const slugMap& slugs) {
  const std::vector<std::string> names = entriesWithoutPackage(loaded.manifest, loaded.lock.lock, slugs);
  if (names.empty()) return;
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + Printable(name);
  env.console.Err() << fmt::format("Not in lumvex.lock yet: {} (run lumvex sync)\n", list);
}

}  // namespace

Result<void> InstallLocked(Environment& env, const loadedProject& loaded, bool dryRun, std::string_view nothingToDo) {
  const project::Lock& lock = loaded.lock.lock;
  LUMVEX_TRY(checkLocalPackages(lock));
  LUMVEX_TRY_ASSIGN(std::vector<packagePlan> plans, plansOf(lock));
  // The lock's files were checked one by one above; what is left to check
  // is hashed when asked for.
  digestsAhead digests({});
  removalPlan removals = planRemovals(loaded.manifest, lock, loaded.record.record, plans, digests);
  LUMVEX_TRY_ASSIGN(removals.foreign, FindForeignFiles(plans, lock, loaded.record.record, digests));
  modrinth::Client* client = env.offline ? nullptr : &env.client;
  LUMVEX_TRY_ASSIGN(slugMap slugs, slugsForManifest(env.stop, client, loaded.manifest, lock, loaded.record.record));
  noteEntriesWithoutPackage(env, loaded, slugs);

  const bool downloads = std::ranges::any_of(plans, &packagePlan::Download);
  if (!downloads && removals.removes.empty()) {
    env.console.Out() << nothingToDo << '\n';
    return {};
  }
  LUMVEX_TRY(markCached(env, plans));
  LUMVEX_TRY(findDownloads(env, loaded.record.record, plans));
  // The record written with the files knows every slug the service can
  // tell.
  if (client != nullptr) LUMVEX_TRY(lookUpMissingSlugs(env.stop, *client, lockedProjectIDs(lock), slugs));
  for (packagePlan& plan : plans) {
    if (plan.Source == project::Source::Modrinth) plan.Project.Project.Slug = slugs[plan.Project.Project.ID];
  }

  LUMVEX_TRY(checkJarsInPlace(env, loaded.manifest, plans, removals));
  LUMVEX_TRY_ASSIGN(const bool proceed,
                    ConfirmPlan(env.console, plans, removals, {.dryRun = dryRun, .force = env.force}));
  if (!proceed) return {};
  return applyLockedPlan(env, plans, removals, loaded.manifest, loaded.record);
}

}  // namespace lumvex::install
