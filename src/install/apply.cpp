#include "install/apply.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "base/ascii.h"
#include "base/files.h"
#include "base/interrupt_scope.h"
#include "downloader/download_hosts.h"
#include "downloader/file_copy.h"
#include "install/channel.h"
#include "install/jar_checks.h"
#include "install/resolved_files.h"
#include "install/resolver.h"
#include "install/run_summary.h"
#include "install/transaction.h"
#include "project/paths.h"
#include "project/toml_reader.h"

namespace lumvex::install {
namespace {

// The manifest entry for every requested project the manifest does not
// name yet: its slug with the version "*", and the channel asked for.
void recordRequested(project::Manifest& manifest, const std::vector<PackagePlan>& plans,
                     const std::set<std::string>& requested, const std::string& channel) {
  for (const PackagePlan& plan : plans) {
    const modrinth::DetailedProject& project = plan.Project.Project;
    if (!requested.contains(project.ID) || manifestContainsProject(manifest, project)) continue;
    manifest.SetDependency(project.Slug, project::Dependency{.Version = "*", .Channel = channel});
  }
}

// The checks of the set of jars the run leaves, once its downloads are
// verified and before anything moves: problems stop it, warnings follow
// the progress lines.
Result<void> checkStaged(Environment& env, const project::Manifest& manifest, const std::vector<PackagePlan>& plans,
                         const RemovalPlan& removals, const std::vector<downloader::StagedFile>& files) {
  std::vector<checkedJar> jars = jarsStaying(manifest, plans, removals);
  for (const downloader::StagedFile& file : files) {
    if (isCheckedJar(manifest, file.Path)) jars.push_back({.path = file.Path, .content = file.ContentPath()});
  }
  const std::vector<jarFinding> findings = checkJars(manifest, jars, jarCheckScope::Everything);
  printJarFindings(env.console.Out(), findings);
  return stopForProblems(findings);
}

// Stages every download of the plan into the transaction, side by side,
// and returns the plan's lock packages. Interrupts cancel the downloads.
Result<std::vector<project::Package>> stagePlan(Environment& env, const std::vector<PackagePlan>& plans,
                                                const RemovalPlan& removals, const project::Manifest* checked,
                                                Transaction& transaction, std::stop_token cancel) {
  std::vector<downloader::Download> downloads;
  std::vector<downloader::StagedFile> moved;
  for (const PackagePlan& plan : plans) {
    if (!plan.Download) continue;
    LUMVEX_TRY(transaction.PrepareDirectory(std::filesystem::path(plan.Path).parent_path()));
    if (!plan.MovedFrom.empty()) {
      LUMVEX_TRY_ASSIGN(downloader::StagedFile copy,
                        downloader::StageCopy(plan.MovedFrom, plan.Path, plan.File.Hashes.Sha512));
      moved.push_back(std::move(copy));
    } else {
      // An address of a "url" package came with a pack or a lock, so it
      // and its redirects keep to the hosts packs may use.
      const bool fromAddress = plan.Source == project::Source::Url;
      if (fromAddress) LUMVEX_TRY(downloader::CheckDownloadURL(plan.File.URL));
      // The published size bounds what a server may send; a size of 0
      // is a limit like any other, unless nobody knew the size: a pack's
      // file the run is told of, or a "url" package that came from one.
      const std::int64_t unknownSizeLimit =
          env.unknownSizeLimit > 0 ? env.unknownSizeLimit : (fromAddress ? kUnknownFileSizeLimit : 0);
      const bool sizeUnknown = plan.File.Size == 0 && unknownSizeLimit > 0;
      downloads.push_back({.url = plan.File.URL,
                           .destination = plan.Path,
                           .expectedSHA512 = plan.File.Hashes.Sha512,
                           // A pack's file known by its SHA-1 alone.
                           .expectedSHA1 = plan.File.Hashes.Sha512.empty() ? plan.File.Hashes.Sha1 : "",
                           .sizeLimit = sizeUnknown ? unknownSizeLimit : plan.File.Size,
                           .checkRedirect = fromAddress
                                                ? decltype(env.checkDownloadRedirect)(downloader::CheckDownloadURL)
                                                : env.checkDownloadRedirect});
    }
  }
  LUMVEX_TRY_ASSIGN(std::vector<downloader::StagedFile> files,
                    downloader::StageAll(std::move(cancel), env.transport, downloads, env.console.Out(), env.cache));
  std::ranges::move(moved, std::back_inserter(files));
  if (checked) LUMVEX_TRY(checkStaged(env, *checked, plans, removals, files));
  for (downloader::StagedFile& file : files) {
    const bool keep = std::ranges::find(removals.foreign, file.Path) != removals.foreign.end();
    transaction.Install(std::move(file), keep);
  }
  return planPackages(plans);
}

// The address a planned file comes from: the plan's, else the one the
// previous record keeps for the same file.
std::string addressOf(const PackagePlan& plan, const project::InstallRecord& previous) {
  if (!plan.File.URL.empty()) return plan.File.URL;
  const project::InstalledFile* known = previous.FindPath(plan.Path);
  if (known == nullptr || !SameDigest(known->SHA512, plan.File.Hashes.Sha512)) return {};
  return known->URL;
}

// The record of this machine after the run: the files of the plan's
// Modrinth projects (a "url" package is known by its lock entry alone).
project::InstallRecord recordOf(const std::vector<PackagePlan>& plans, const project::InstallRecord& previous,
                                const project::ResolvedFiles& resolved) {
  project::InstallRecord record{.Resolved = resolved};
  for (const PackagePlan& plan : plans) {
    const FullProject& fp = plan.Project;
    if (plan.Source != project::Source::Modrinth) continue;
    record.Files.push_back({.Path = plan.Path,
                            .SHA512 = plan.File.Hashes.Sha512,
                            .ProjectID = fp.Project.ID,
                            .Slug = fp.Project.Slug,
                            .Name = fp.Project.Title,
                            .Version = fp.Version.VersionNumber,
                            .URL = addressOf(plan, previous)});
  }
  return record;
}

// Writes the record, and its folder's ignore file when it is missing (one
// the user edited stays as it is).
Result<void> writeRecord(Transaction& transaction, const std::vector<PackagePlan>& plans,
                         const project::InstallRecordFile& previous, const project::ResolvedFiles& resolved) {
  LUMVEX_TRY(transaction.PrepareDirectory(project::kRecordDirectory));
  LUMVEX_TRY_ASSIGN(const bool ignoreFileExists, PathExists(project::kRecordIgnorePath));
  if (!ignoreFileExists) {
    LUMVEX_TRY(transaction.Write(project::kRecordIgnorePath, project::kRecordIgnoreText, std::nullopt,
                                 "install record's ignore file"));
  }
  LUMVEX_TRY_ASSIGN(const std::string text, project::EncodeInstallRecord(recordOf(plans, previous.record, resolved)));
  const auto original = previous.text ? std::optional<std::string_view>(*previous.text) : std::nullopt;
  return transaction.Write(project::kRecordPath, text, original, "install record");
}

// Standard output closed under the run (a pipe whose reader went away):
// nobody would learn what happened, so nothing may happen.
Result<void> requireOpenOutput(Environment& env) {
  if (!env.console.Out().flush()) return Fail(std::string(downloader::kOutputFailed));
  return {};
}

// Everything of a run after its plan is confirmed: downloads staged, the
// removals, the install record, what `writeProjectFiles` adds (given the
// plan's lock packages), and the commit.
using ProjectFilesWriter = std::function<Result<void>(Transaction&, std::vector<project::Package>)>;

// With `checked`, the jars are checked against that manifest's project
// when the environment asks for it.
Result<void> stageAndCommit(Environment& env, const std::vector<PackagePlan>& plans, const RemovalPlan& removals,
                            const project::Manifest* checked, const project::InstallRecordFile& record,
                            const project::ResolvedFiles& resolved, const ProjectFilesWriter& writeProjectFiles,
                            Transaction& transaction) {
  // Interrupts and a closed terminal cancel the downloads instead of ending
  // the process, so the run can leave the project as it found it.
  std::stop_source cancel;
  std::stop_callback forward(env.stop, [&cancel] { cancel.request_stop(); });
  InterruptScope interrupts(cancel);

  auto packages = stagePlan(env, plans, removals, env.checkJars ? checked : nullptr, transaction, cancel.get_token());
  if (!packages) {
    if (interrupts.Interrupted()) return Fail(Error::WithCause("interrupted", std::move(packages).error()));
    return Fail(std::move(packages).error());
  }
  if (cancel.stop_requested()) return Fail("interrupted");
  LUMVEX_TRY(requireOpenOutput(env));

  for (const plannedRemoval& removal : removals.removes) transaction.Remove(removal.path);
  // The record goes before the project files, so the lock stays the last
  // file a run replaces: a run whose lock is in place has done everything.
  LUMVEX_TRY(writeRecord(transaction, plans, record, resolved));
  LUMVEX_TRY(writeProjectFiles(transaction, std::move(*packages)));
  // From here on the run completes or undoes itself; a signal no longer
  // stops it halfway.
  return transaction.Commit();
}

// `resolved` goes into the new install record.
Result<void> runTransaction(Environment& env, const std::vector<PackagePlan>& plans, const RemovalPlan& removals,
                            const project::Manifest* checked, const project::InstallRecordFile& record,
                            const project::ResolvedFiles& resolved, const ProjectFilesWriter& writeProjectFiles) {
  const auto started = std::chrono::steady_clock::now();
  LUMVEX_TRY(requireOpenOutput(env));
  Result<void> done;
  {
    Transaction transaction(env.console.Out());
    done = stageAndCommit(env, plans, removals, checked, record, resolved, writeProjectFiles, transaction);
    // The error line then says that the run left the project as it was,
    // unless undoing it failed too (and said so).
    if (!done && transaction.Unchanged()) env.console.NoteForFailure("Nothing was changed.");
  }
  if (!done) return done;
  for (const std::string& line : runSummary(plans, removals, std::chrono::steady_clock::now() - started)) {
    env.console.Summary(line);
  }
  return {};
}

}  // namespace

bool manifestContainsProject(const project::Manifest& manifest, const modrinth::DetailedProject& project) {
  return manifest.FindEntryOf(project.ID, project.Slug) != nullptr;
}

project::Package LockPackage(const PackagePlan& plan, const std::map<std::string, FullProject>& byID) {
  const FullProject& fp = plan.Project;
  if (plan.Source != project::Source::Modrinth) {
    return project::Package{.Name = fp.Project.Title,
                            .Source = plan.Source,
                            .URL = plan.Source == project::Source::Url ? plan.File.URL : "",
                            .Type = fp.Project.ProjectType,
                            .Path = plan.Path,
                            .Size = plan.File.Size,
                            .SHA512 = plan.File.Hashes.Sha512,
                            .Direct = !fp.IsDependency};
  }
  return project::Package{
      .Name = fp.Project.Title,
      .Source = project::Source::Modrinth,
      .ProjectID = fp.Project.ID,
      .VersionID = fp.Version.ID,
      .Version = fp.Version.VersionNumber,
      // A release says nothing, so a lock of releases reads as it always did.
      .VersionType = StabilityOf(fp.Version.VersionType) > 0 ? fp.Version.VersionType : "",
      .Type = fp.Project.ProjectType,
      .Path = plan.Path,
      .Size = plan.File.Size,
      .SHA512 = plan.File.Hashes.Sha512,
      .Direct = !fp.IsDependency,
      .Dependencies = packageDependencies(byID, fp.Version),
  };
}

std::vector<project::Package> planPackages(const std::vector<PackagePlan>& plans) {
  std::map<std::string, FullProject> byID;
  for (const PackagePlan& plan : plans) byID[plan.Project.Project.ID] = plan.Project;
  std::vector<project::Package> packages;
  for (const PackagePlan& plan : plans) {
    // A local file's plan (one that moves) has the lock's "local" package.
    if (!plan.Project.Project.ID.empty()) packages.push_back(LockPackage(plan, byID));
  }
  return packages;
}

bool carriedOver(const project::Manifest& manifest, const project::Package& package) {
  switch (package.Source) {
    case project::Source::Local:
      return true;
    case project::Source::Url:
      return manifest.Dependencies && std::ranges::any_of(*manifest.Dependencies, [&](const auto& named) {
               return named.second.IsLocal() && named.second.Path == package.Path;
             });
    case project::Source::Modrinth:
      break;
  }
  return false;
}

project::Lock lockAfter(const project::Manifest& manifest, project::Lock lock, std::vector<project::Package> packages) {
  std::map<std::string, project::PackageEnv> packed;
  for (const project::Package& package : lock.Packages) {
    if (package.Source == project::Source::Modrinth && package.Env) packed.emplace(package.ProjectID, *package.Env);
  }
  for (project::Package& package : packages) {
    const auto env = packed.find(package.ProjectID);
    if (!package.Env && env != packed.end()) package.Env = env->second;
  }
  std::erase_if(lock.Packages, [&](const project::Package& p) { return !carriedOver(manifest, p); });
  lock.MergePackages(std::move(packages));
  lock.Normalize();
  return lock;
}

Result<void> applyPlan(Environment& env, const std::vector<PackagePlan>& plans, const RemovalPlan& removals,
                       const std::set<std::string>& requested, LoadedProject& loaded, const std::string& channel) {
  // The project files the run leaves, known before it starts: the record
  // written first names their digests.
  project::Manifest manifest = loaded.manifest;
  recordRequested(manifest, plans, requested, channel);
  project::Lock lock = lockAfter(manifest, loaded.lock.lock, planPackages(plans));
  std::string rewriteNotice;
  LUMVEX_TRY_ASSIGN(const std::string manifestText, project::EncodeManifest(manifest, &rewriteNotice));
  LUMVEX_TRY_ASSIGN(const std::string lockText, project::EncodeLock(lock));
  const project::ResolvedFiles resolved = ResolvedFilesOf(manifestText, lockText);
  Result<void> done = runTransaction(
      env, plans, removals, &loaded.manifest, loaded.record, resolved,
      [&](Transaction& transaction, std::vector<project::Package>) -> Result<void> {
        if (!rewriteNotice.empty()) env.console.Err() << rewriteNotice << '\n';
        LUMVEX_TRY(transaction.Write(project::kManifestPath, manifestText, loaded.manifest.Source->Text(), "manifest"));
        const auto originalLock = loaded.lock.text ? std::optional<std::string_view>(*loaded.lock.text) : std::nullopt;
        return transaction.Write(project::kLockPath, lockText, originalLock, "lock");
      });
  if (!done) return done;
  loaded.manifest = std::move(manifest);
  loaded.lock.lock = std::move(lock);
  return {};
}

Result<void> applyLockedPlan(Environment& env, const std::vector<PackagePlan>& plans, const RemovalPlan& removals,
                             const project::Manifest& manifest, const project::InstallRecordFile& record) {
  // The lock and the manifest stay as they are, and so does what the
  // previous record knew of them.
  return runTransaction(env, plans, removals, &manifest, record, record.record.Resolved,
                        [](Transaction&, std::vector<project::Package>) -> Result<void> { return {}; });
}

Result<void> ApplyNewProject(Environment& env, const std::vector<PackagePlan>& plans,
                             const std::vector<std::string>& foreign, const NewProjectWriter& writeProject) {
  const RemovalPlan removals{.foreign = foreign};
  return runTransaction(
      env, plans, removals, nullptr, {}, {},
      [&](Transaction& transaction, std::vector<project::Package>) { return writeProject(transaction); });
}

}  // namespace lumvex::install
