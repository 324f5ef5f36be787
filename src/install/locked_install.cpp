#include "install/locked_install.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/ascii.h"
#include "base/quote.h"
#include "install/cached_files.h"
#include "install/foreign_files.h"
#include "install/installed_file.h"
#include "install/jar_checks.h"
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
// file is intact, else to download.
Result<std::vector<PackagePlan>> plansOf(const project::Lock& lock) {
  std::vector<PackagePlan> plans;
  for (const project::Package& package : lock.Packages) {
    if (package.Source == project::Source::Local) continue;
    LUMVEX_TRY_ASSIGN(PackagePlan plan, lockedFilePlan(package));
    plans.push_back(std::move(plan));
  }
  std::ranges::stable_sort(plans, {}, [](const PackagePlan& plan) { return plan.Project.Project.Title; });
  return plans;
}

// Where the install record says the plan's file was downloaded from, when
// it recorded this very file.
std::string recordedAddress(const project::InstallRecord& record, const PackagePlan& plan) {
  const project::InstalledFile* file = record.FindPath(plan.Path);
  if (file == nullptr || !SameDigest(file->SHA512, plan.File.Hashes.Sha512)) return {};
  return file->URL;
}

// Where each plan to download comes from: the address the install record
// keeps for it, else, for a file the cache does not hold, asked in bulk,
// the file with the digest the lock records of the version the lock names.
// A cached file keeps its recorded address in case its entry is damaged.
Result<void> findDownloads(Environment& env, const project::InstallRecord& record, std::vector<PackagePlan>& plans) {
  std::vector<std::string> versionIDs;
  for (PackagePlan& plan : plans) {
    if (!plan.Download || plan.Source != project::Source::Modrinth) continue;
    plan.File.URL = recordedAddress(record, plan);
    if (plan.File.URL.empty() && !plan.Cached) versionIDs.push_back(plan.Project.Version.ID);
  }
  if (versionIDs.empty()) return {};
  LUMVEX_TRY_ASSIGN(const std::vector<modrinth::Version> versions, env.client.GetVersionsByID(env.stop, versionIDs));
  for (PackagePlan& plan : plans) {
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

void noteEntriesWithoutPackage(Environment& env, const LoadedProject& loaded, const SlugMap& slugs) {
  const std::vector<std::string> names = EntriesWithoutPackage(loaded.manifest, loaded.lock.lock, slugs);
  if (names.empty()) return;
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + Printable(name);
  env.console.Err() << fmt::format("Not in lumvex.lock yet: {} (run lumvex sync)\n", list);
}

}  // namespace

ChangeRequest LockedFilesRequest(std::string_view nothingToDo, bool dryRun) {
  return {.keep = Keep::Lock,
          .showEveryPlan = true,
          .atEnd = prompt::EndOfInput::TakesDefault,
          .nothingToDo = std::string(nothingToDo),
          .dryRun = dryRun};
}

Result<PackagePlan> lockedFilePlan(const project::Package& package) {
  PackagePlan plan;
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
  return plan;
}

Result<ChangePlan> planLocked(Environment& env, const LoadedProject& loaded) {
  const project::Lock& lock = loaded.lock.lock;
  LUMVEX_TRY(checkLocalPackages(lock));
  ChangePlan change{.lock = lock, .keepsProjectFiles = true};
  change.lock.Normalize();
  LUMVEX_TRY_ASSIGN(change.plans, plansOf(lock));
  // The lock's files were checked one by one above; what is left to check
  // is hashed when asked for.
  digestsAhead digests({});
  change.removals = planRemovals(loaded.manifest, lock, loaded.record.record, change.plans, digests);
  LUMVEX_TRY_ASSIGN(change.removals.foreign, FindForeignFiles(change.plans, lock, loaded.record.record, digests));
  modrinth::Client* client = env.offline ? nullptr : &env.client;
  LUMVEX_TRY_ASSIGN(SlugMap slugs, SlugsForManifest(env.stop, client, loaded.manifest, lock, loaded.record.record));
  noteEntriesWithoutPackage(env, loaded, slugs);
  // A plan that changes nothing needs no address and no slug.
  LUMVEX_TRY_ASSIGN(const bool unchanged, changesNothing(change, loaded));
  if (unchanged) return change;

  std::vector<PackagePlan>& plans = change.plans;
  LUMVEX_TRY(MarkCached(env, plans));
  LUMVEX_TRY(findDownloads(env, loaded.record.record, plans));
  // The record written with the files knows every slug the service can
  // tell.
  if (client != nullptr) LUMVEX_TRY(lookUpMissingSlugs(env.stop, *client, lockedProjectIDs(lock), slugs));
  for (PackagePlan& plan : plans) {
    if (plan.Source == project::Source::Modrinth) plan.Project.Project.Slug = slugs[plan.Project.Project.ID];
  }
  return change;
}

}  // namespace lumvex::install
