#include "install/apply.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fmt/format.h>

#include "base/interrupt_scope.h"
#include "base/temp_file.h"
#include "install/resolver.h"
#include "modrinth/ascii.h"

namespace lumvex::install {
namespace {

// Undoes the installed files when a run leaves before it has committed.
class RollbackGuard {
 public:
  explicit RollbackGuard(const std::vector<installedFile>& installed) : installed_(installed) {}
  ~RollbackGuard() {
    if (!committed_) rollbackInstalled(installed_);
  }
  RollbackGuard(const RollbackGuard&) = delete;
  RollbackGuard& operator=(const RollbackGuard&) = delete;
  void Commit() { committed_ = true; }

 private:
  const std::vector<installedFile>& installed_;
  bool committed_ = false;
};

// Install directories that staging is about to create; on a failed run the
// ones still empty are removed again, so nothing new is left behind.
class CreatedDirectories {
 public:
  explicit CreatedDirectories(const std::vector<packagePlan>& plans) {
    for (const packagePlan& plan : plans) {
      if (!plan.Download) continue;
      std::error_code ignored;
      for (auto dir = std::filesystem::path(plan.Path).parent_path(); !dir.empty() && !std::filesystem::exists(dir, ignored);
           dir = dir.parent_path()) {
        if (std::find(missing_.begin(), missing_.end(), dir) == missing_.end()) missing_.push_back(dir);
      }
    }
    // Deepest first, so a parent is empty by the time it is removed.
    std::sort(missing_.begin(), missing_.end(), [](const auto& a, const auto& b) { return a.string() > b.string(); });
  }
  ~CreatedDirectories() {
    if (kept_) return;
    for (const auto& dir : missing_) ::rmdir(dir.c_str());
  }
  CreatedDirectories(const CreatedDirectories&) = delete;
  CreatedDirectories& operator=(const CreatedDirectories&) = delete;
  void Keep() { kept_ = true; }

 private:
  std::vector<std::filesystem::path> missing_;
  bool kept_ = false;
};

std::string directoryOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// Moves an existing file at `path` aside under a fresh backup name in its
// directory. Returns the backup name, or empty when nothing is there.
Result<std::string> moveAside(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::string();
    return Fail(Error::FromErrno("stat " + path, errno));
  }
  // The name is reserved by creating the file, then freed for the rename.
  LUMVEX_TRY_ASSIGN(TempFile reservation, TempFile::Create(directoryOf(path), ".lumvex-backup-"));
  LUMVEX_TRY(reservation.Close());
  const std::string backup = reservation.Release().string();
  ::unlink(backup.c_str());
  if (::rename(path.c_str(), backup.c_str()) != 0) {
    return Fail(Error::FromErrno(fmt::format("rename {} to {}", path, backup), errno));
  }
  return backup;
}

// The manifest entry for every requested project the manifest does not
// name yet: its slug with the version "*".
void recordRequested(project::Manifest& manifest, const std::vector<packagePlan>& plans,
                     const std::set<std::string>& requested) {
  for (const packagePlan& plan : plans) {
    const modrinth::DetailedProject& project = plan.Project.Project;
    if (!requested.contains(project.ID) || manifestContainsProject(manifest, project)) continue;
    manifest.SetDependency(project.Slug, project::Dependency{.Version = "*"});
  }
}

// The lock keeps its "local" packages, in order, and takes this run's
// packages in place of every other one.
void recordPackages(project::Lock& lock, std::vector<project::Package> packages) {
  std::erase_if(lock.Packages, [](const project::Package& p) { return p.Source != "local"; });
  lock.MergePackages(std::move(packages));
}

Result<void> saveBoth(project::Manifest& manifest, const project::Manifest& original, project::Lock& lock) {
  LUMVEX_TRY(manifest.Save());
  auto saved = lock.Save();
  if (saved) return {};
  Error lockError = std::move(saved).error();
  if (auto restored = original.Save(); !restored) {
    return Fail(Error::WithCause(
        fmt::format("save lock: {}; restore manifest: {}", lockError.Message(), restored.error().Message()),
        std::move(restored).error()));
  }
  return Fail(std::move(lockError));
}

}  // namespace

bool manifestContainsProject(const project::Manifest& manifest, const modrinth::DetailedProject& project) {
  if (!manifest.Dependencies) return false;
  for (const auto& [name, entry] : *manifest.Dependencies) {
    if (entry.IsLocal()) continue;
    // The service finds a project by its slug whatever the letter case.
    if (entry.ProjectID == project.ID || name == project.ID || modrinth::asciiEqualFold(name, project.Slug)) {
      return true;
    }
  }
  return false;
}

project::Package lockPackage(const packagePlan& plan, const std::map<std::string, FullProject>& byID) {
  const FullProject& fp = plan.Project;
  return project::Package{
      .Name = fp.Project.Title,
      .Source = "modrinth",
      .ProjectID = fp.Project.ID,
      .VersionID = fp.Version.ID,
      .Version = fp.Version.VersionNumber,
      .Type = fp.Project.ProjectType,
      .Path = plan.Path,
      .Size = plan.File.Size,
      .SHA512 = plan.File.Hashes.Sha512,
      .Direct = !fp.IsDependency,
      .Dependencies = packageDependencies(byID, fp.Version),
  };
}

void rollbackInstalled(const std::vector<installedFile>& installed) {
  for (auto it = installed.rbegin(); it != installed.rend(); ++it) {
    ::unlink(it->path.c_str());
    if (!it->backup.empty()) ::rename(it->backup.c_str(), it->path.c_str());
  }
}

void removeBackups(const std::vector<installedFile>& installed) {
  for (const installedFile& file : installed) {
    if (!file.backup.empty()) ::unlink(file.backup.c_str());
  }
}

Result<std::vector<installedFile>> installStaged(std::vector<downloader::StagedFile>& staged) {
  std::vector<installedFile> installed;
  for (downloader::StagedFile& file : staged) {
    auto backup = moveAside(file.Path);
    if (!backup) {
      rollbackInstalled(installed);
      return Fail(std::move(backup).error());
    }
    if (auto committed = file.Commit(); !committed) {
      if (!backup->empty()) ::rename(backup->c_str(), file.Path.c_str());
      rollbackInstalled(installed);
      return Fail(Error::Wrap(fmt::format("install {}", file.Path), std::move(committed).error()));
    }
    installed.push_back({file.Path, std::move(*backup)});
  }
  return installed;
}

Result<void> applyPlan(Environment& env, const std::vector<packagePlan>& plans, const std::set<std::string>& requested,
                       project::Manifest& manifest, const project::Manifest& original, project::Lock& lock) {
  std::map<std::string, FullProject> byID;
  for (const packagePlan& plan : plans) byID[plan.Project.Project.ID] = plan.Project;

  // Interrupts cancel the downloads instead of ending the process, so the
  // run can leave the project as it found it.
  std::stop_source cancel;
  std::stop_callback forward(env.stop, [&cancel] { cancel.request_stop(); });
  InterruptScope interrupts(cancel);

  // Declared first, so on the way out any rollback runs before every staged
  // file is discarded, and new directories go last.
  CreatedDirectories createdDirectories(plans);
  std::vector<downloader::StagedFile> staged;
  std::vector<project::Package> packages;
  for (const packagePlan& plan : plans) {
    if (plan.Download) {
      // The published size bounds what a server may send.
      const std::int64_t sizeLimit = plan.File.Size > 0 ? plan.File.Size : downloader::kNoSizeLimit;
      auto file = downloader::Stage(cancel.get_token(), env.downloads, plan.File.URL, plan.Path,
                                    plan.File.Hashes.Sha512, env.console.Out(), sizeLimit);
      if (!file) {
        if (interrupts.Interrupted()) return Fail(Error::WithCause("interrupted", std::move(file).error()));
        return Fail(std::move(file).error());
      }
      staged.push_back(std::move(*file));
    }
    packages.push_back(lockPackage(plan, byID));
  }
  if (cancel.stop_requested()) return Fail("interrupted");

  // From here on the run completes or undoes itself; a signal no longer
  // stops it halfway.
  LUMVEX_TRY_ASSIGN(std::vector<installedFile> installed, installStaged(staged));
  RollbackGuard rollback(installed);
  recordRequested(manifest, plans, requested);
  recordPackages(lock, std::move(packages));
  LUMVEX_TRY(saveBoth(manifest, original, lock));
  rollback.Commit();
  createdDirectories.Keep();
  removeBackups(installed);
  return {};
}

}  // namespace lumvex::install
