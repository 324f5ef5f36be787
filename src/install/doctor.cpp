/*
 * Examines a loaded project and gathers what is wrong or notable as findings, without repairing
 * anything. ExamineProject runs the checks one after another, each appending to the same list: run
 * state first, then the locked files, manifest entries, target versions, duplicates, stale files,
 * jar metadata and untracked files. A finding is a problem unless its check marks it as a note,
 * and only problems make the project unhealthy. Errors from the run, file, slug and stale checks
 * end the examination, while a failed version query becomes a note.
 */
#include "install/doctor.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "base/files.h"
#include "base/quote.h"
#include "base/run_lock.h"
#include "base/temp_names.h"
#include "install/compatibility.h"
#include "install/installed_file.h"
#include "install/jar_checks.h"
#include "install/journal.h"
#include "install/migration.h"
#include "install/project_slugs.h"
#include "install/recovery.h"
#include "install/transaction.h"
#include "project/paths.h"

namespace lumvex::install {
namespace {

std::string describe(const project::Package& package) {
  return fmt::format("{} {}", Printable(package.Name), Printable(package.Version));
}

// Who a locked file belongs to, as a finding names it.
std::string ownerOf(const project::Package& package) {
  // Local leaves the switch for the shared return below, which also gives the function a result
  // for a value outside the enumeration.
  switch (package.Source) {
    case project::Source::Modrinth:
      return describe(package);
    case project::Source::Url:
      return fmt::format("from {}", Printable(package.URL));
    case project::Source::Local:
      break;
  }
  return "local package";
}

// Compares each locked file on disk with the digest the lock records. A file that cannot be
// inspected ends the whole examination with an error, whereas a missing or changed one is an
// ordinary finding.
Result<void> checkFiles(const project::Lock& lock, std::vector<Finding>& findings) {
  for (const project::Package& package : lock.Packages) {
    // lumvex can fetch every file but the user's own again.
    const bool managed = package.Source != project::Source::Local;
    LUMVEX_TRY_ASSIGN(const FileState state, InspectInstalledFile(package.Path, package.SHA512));
    // The message takes the printable form, while the finding's path keeps the text exactly as the
    // lock has it.
    const std::string path = PrintablePath(package.Path);
    const std::string owner = ownerOf(package);
    switch (state) {
      case FileState::Intact:
        break;
      case FileState::Missing:
        findings.push_back({.kind = "missing",
                            .path = package.Path,
                            .message = fmt::format("{} ({}) is not there", path, owner),
                            .fixable = managed});
        break;
      case FileState::Changed:
        findings.push_back(
            {.kind = "changed",
             .path = package.Path,
             .message = fmt::format("{} ({}) does not have the SHA-512 lumvex.lock records", path, owner),
             .fixable = managed});
        break;
      case FileState::NotAFile:
        // Fixable stays false here even for a managed package, unlike the two cases above.
        findings.push_back({.kind = "not-a-file",
                            .path = package.Path,
                            .message = fmt::format("{} ({}) is not a regular file", path, owner)});
        break;
    }
  }
  return {};
}

// Compares the manifest and the lock in both directions: first entries that have no package, then
// packages that have no entry. Local packages are not reported by the second pass, since neither
// of its conditions takes them.
void checkEntries(const LoadedProject& loaded, const SlugMap& slugs, std::vector<Finding>& findings) {
  const project::Lock& lock = loaded.lock.lock;
  for (const std::string& name : EntriesWithoutPackage(loaded.manifest, lock, slugs)) {
    findings.push_back(
        {.kind = "not-locked",
         .message =
             fmt::format("lumvex.toml names {}, which lumvex.lock does not hold (run lumvex sync)", Printable(name))});
  }
  for (const project::Package& package : lock.Packages) {
    if (package.Source == project::Source::Url && !carriedOver(loaded.manifest, package)) {
      findings.push_back({.kind = "not-in-manifest",
                          .path = package.Path,
                          .message = fmt::format("{} (from {}) is installed, but lumvex.toml does not name it",
                                                 PrintablePath(package.Path), Printable(package.URL))});
    }
    // Only packages marked direct need an entry of their own; a package that is not direct may be
    // absent from the manifest. URL packages were dealt with above and stop here.
    if (package.Source != project::Source::Modrinth || !package.Direct) continue;
    // An entry may name its project by slug instead of ID, so the lookup gets both. Without the
    // slug, a package named that way could be reported as missing from the manifest.
    if (loaded.manifest.FindEntryOf(package.ProjectID, slugOf(slugs, package.ProjectID)) == nullptr) {
      findings.push_back({.kind = "not-in-manifest",
                          .path = package.Path,
                          .message = fmt::format("{} is installed as requested, but lumvex.toml does not name it",
                                                 describe(package))});
    }
  }
}

// A project whose files appear twice: the duplicate jar a version change
// used to leave.
void checkDuplicates(const LoadedProject& loaded, std::vector<Finding>& findings) {
  // Works on one grouping of paths by project ID and adds one finding per project, not per file.
  // With mods/a-1.jar and mods/a-2.jar under one ID, the finding's path is the first and its
  // message lists both.
  const auto report = [&](std::string_view where, const std::map<std::string, std::vector<std::string>>& paths) {
    for (const auto& [id, files] : paths) {
      if (files.size() < 2) continue;
      std::string list;
      for (const std::string& file : files) list += (list.empty() ? "" : ", ") + PrintablePath(file);
      findings.push_back({.kind = "duplicate",
                          .path = files.front(),
                          .message = fmt::format("{} holds project {} twice: {}", where, Printable(id), list)});
    }
  };
  std::map<std::string, std::vector<std::string>> locked;
  for (const project::Package& package : loaded.lock.lock.Packages) {
    // Packages without a project ID are left out; otherwise they would all share the empty key and
    // look like copies of one project.
    if (!package.ProjectID.empty()) locked[package.ProjectID].push_back(package.Path);
  }
  report("lumvex.lock", locked);
  // The record gets a map of its own. In a shared map, a file that is both locked and recorded
  // would count as two.
  std::map<std::string, std::vector<std::string>> recorded;
  for (const project::InstalledFile& file : loaded.record.record.Files) recorded[file.ProjectID].push_back(file.Path);
  report("the install record", recorded);
}

// Files lumvex installed that the lock no longer holds: install removes them.
Result<void> checkStale(const LoadedProject& loaded, std::vector<Finding>& findings) {
  std::set<std::string> locked;
  for (const project::Package& package : loaded.lock.lock.Packages) locked.insert(package.Path);
  for (const project::InstalledFile& file : loaded.record.record.Files) {
    // A path the lock still holds is judged by checkFiles against the lock's digest, even if the
    // record has a different one.
    if (locked.contains(file.Path)) continue;
    LUMVEX_TRY_ASSIGN(const FileState state, InspectInstalledFile(file.Path, file.SHA512));
    // Only a file that still has its recorded digest counts as stale. One that is gone needs no
    // removal, and one that was changed may now hold the user's own content, so neither is offered
    // as fixable.
    if (state != FileState::Intact) continue;
    findings.push_back({.kind = "stale",
                        .path = file.Path,
                        .message = fmt::format("{} ({} {}) was installed by lumvex and lumvex.lock no longer holds it",
                                               PrintablePath(file.Path), Printable(file.Name), Printable(file.Version)),
                        .fixable = true});
  }
  return {};
}

// Looks for traces of interrupted runs: the journal, temporary files and backups. The journal must
// be read before the backups are judged, because its state decides whether they are reported.
Result<void> checkRuns(const project::Paths& paths, std::vector<Finding>& findings) {
  // A run that holds the project now is working, not interrupted: its
  // temporary files and journal are its own.
  LUMVEX_TRY_ASSIGN(const std::optional<RunLock> free, RunLock::TryTake("."));
  if (!free) {
    findings.push_back({.kind = "running",
                        .message = "another lumvex command is changing this project now; its temporary files are "
                                   "not leftovers (run doctor again when it has ended)"});
    // This is a success, so the remaining checks still run; only the search for leftovers is
    // skipped.
    return {};
  }
  const Result<std::optional<FoundJournal>> journal = FindJournal();
  // A journal that cannot be accepted counts as unfinished too. The outer test is for the error,
  // the inner one for whether a journal was found.
  const bool unfinished = !journal || *journal;
  if (!journal) {
    // Not marked fixable, unlike the unfinished run below, whose journal could be read.
    findings.push_back(
        {.kind = "untrusted-journal", .path = project::CleanPath(kJournalPath), .message = journal.error().Message()});
  } else if (*journal) {
    findings.push_back(
        {.kind = "unfinished-run", .message = "a lumvex run was interrupted and is not finished", .fixable = true});
  }
  for (const std::string& leftover : FindLeftoverFiles(paths)) {
    findings.push_back(
        {.kind = "leftover",
         .path = leftover,
         .message = fmt::format("{} is a temporary file an interrupted run left", PrintablePath(leftover)),
         .fixable = true});
  }
  // A backup outside an unfinished run is one a failed run could not put
  // back: it may hold the user's only copy, so it stays for them to look at.
  for (const std::string& dir : TemporaryFileDirectories(paths)) {
    auto names = ListDirectory(dir);
    // A directory that cannot be listed, for instance because it does not exist yet, is passed
    // over without failing the check.
    if (!names) continue;
    for (const std::string& name : *names) {
      // While a run is unfinished, its backups may still be needed to recover it, so they are not
      // reported as abandoned.
      if (!name.starts_with(TempPrefix(TempKind::Backup)) || unfinished) continue;
      const std::string path = project::CleanPath((std::filesystem::path(dir) / name).generic_string());
      findings.push_back({.kind = "backup",
                          .path = path,
                          .message = fmt::format("{} is a backup a failed run could not put back; it may hold a file "
                                                 "of yours",
                                                 PrintablePath(path))});
    }
  }
  return {};
}

// Files of the install directories that no package accounts for: the
// user's own, never touched, only noted.
void noteUntracked(const LoadedProject& loaded, std::vector<Finding>& findings) {
  std::set<std::string> accounted;
  for (const project::Package& package : loaded.lock.lock.Packages) accounted.insert(package.Path);
  // Recorded files count as accounted for even when the lock has dropped them, so a file
  // checkStale reports is not noted here a second time.
  for (const project::InstalledFile& file : loaded.record.record.Files) accounted.insert(file.Path);
  for (const std::string& dir : loaded.manifest.GetPath().Directories()) {
    auto names = ListDirectory(dir);
    if (!names) continue;
    for (const std::string& name : *names) {
      // The joined path is cleaned so that it can be compared with the paths in the set as text.
      const std::string path = project::CleanPath((std::filesystem::path(dir) / name).generic_string());
      // Temporary names are left to checkRuns, which tells leftovers from backups.
      if (IsTemporaryName(name) || accounted.contains(path)) continue;
      findings.push_back({.problem = false,
                          .kind = "untracked",
                          .path = path,
                          .message = fmt::format("{} is not managed by lumvex", PrintablePath(path))});
    }
  }
}

// Locked versions that are not for the manifest's Minecraft version or
// platform: what a hand edit of [project] leaves, which migrate mends.
void checkTarget(std::stop_token stop, modrinth::Client& client, const LoadedProject& loaded,
                 std::vector<Finding>& findings) {
  const project::Manifest& manifest = loaded.manifest;
  // A failed query gives a note and not an error, so being unable to reach the service neither
  // stops the examination nor makes the project unhealthy.
  const auto asked = PackagesOffTarget(std::move(stop), client, manifest, loaded.lock.lock);
  if (!asked) {
    // The files are checked all the same; this check needs the service.
    findings.push_back({.problem = false,
                        .kind = "not-checked",
                        .message = fmt::format("the locked versions were not checked against lumvex.toml's "
                                               "Minecraft version: {}",
                                               Printable(asked.error().Message()))});
    return;
  }
  const std::vector<const project::Package*>& off = *asked;
  if (off.empty()) return;
  std::string list;
  for (const project::Package* package : off) list += (list.empty() ? "" : ", ") + describe(*package);
  // All the versions go into one finding, since a single migrate mends them together. Two packages
  // read "2 versions", one reads "a version". The finding has no path and is not marked fixable;
  // the message names the command to run.
  findings.push_back({.kind = "not-for-project",
                      .message = fmt::format("lumvex.lock holds {} not for Minecraft {} on {}, which lumvex.toml "
                                             "names: {} (run lumvex migrate {})",
                                             off.size() == 1 ? "a version" : fmt::format("{} versions", off.size()),
                                             Printable(manifest.Project.Minecraft),
                                             Printable(NormalizedPlatform(manifest.Project.Platform)), list,
                                             Printable(manifest.Project.Minecraft))});
}

// What the installed jars declare, checked as a run checks them before it
// installs: its problems are problems here, its warnings notes.
void checkJarMetadata(const LoadedProject& loaded, std::vector<Finding>& findings) {
  const std::vector<checkedJar> jars = jarsStaying(loaded.manifest, {}, {});
  // The problem flag is carried over as found, so a warning from a jar does not affect Healthy.
  // Fixable keeps its default of false.
  for (jarFinding& found : checkJars(loaded.manifest, jars, jarCheckScope::Everything)) {
    findings.push_back({.problem = found.problem,
                        .kind = std::move(found.kind),
                        .path = std::move(found.path),
                        .message = std::move(found.message)});
  }
}

}  // namespace

// True for an empty list and for one that holds nothing but notes.
bool Examination::Healthy() const { return std::ranges::none_of(findings, &Finding::problem); }

Result<Examination> ExamineProject(std::stop_token stop, modrinth::Client* client, const LoadedProject& loaded) {
  Examination examination;
  const project::Lock& lock = loaded.lock.lock;
  examination.packages = lock.Packages.size();
  std::vector<Finding>& findings = examination.findings;
  // Each check that can fail returns its error from here, and the findings gathered so far are
  // dropped with it.
  LUMVEX_TRY(checkRuns(loaded.manifest.GetPath(), findings));
  LUMVEX_TRY(checkFiles(lock, findings));
  // The slugs serve checkEntries alone and must be known before it runs. The client may be null
  // here, and is passed on as a pointer for that reason.
  LUMVEX_TRY_ASSIGN(const SlugMap slugs, SlugsForManifest(stop, client, loaded.manifest, lock, loaded.record.record));
  checkEntries(loaded, slugs, findings);
  // Without a client the target check is left out entirely, so its "not-checked" note does not
  // appear either.
  if (client != nullptr) checkTarget(stop, *client, loaded, findings);
  checkDuplicates(loaded, findings);
  LUMVEX_TRY(checkStale(loaded, findings));
  checkJarMetadata(loaded, findings);
  noteUntracked(loaded, findings);
  return examination;
}

}  // namespace lumvex::install
