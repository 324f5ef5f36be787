#include "modpack/import.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/files.h"
#include "base/quote.h"
#include "base/temp_file.h"
#include "downloader/sha512.h"
#include "install/apply.h"
#include "install/cached_files.h"
#include "install/installed_file.h"
#include "install/plan_table.h"
#include "install/transaction.h"
#include "modpack/download_hosts.h"
#include "modpack/loaders.h"
#include "modpack/pack_path.h"
#include "project/lock.h"
#include "project/path_rule.h"
#include "project/paths.h"

namespace lumvex::modpack {
namespace {

constexpr std::string_view kDownloadPrefix = ".lumvex-download-";

Result<project::Project> projectOf(const PackIndex& index, std::string_view side) {
  project::Project project{.Name = index.name, .Platform = "vanilla", .Side = std::string(side)};
  std::optional<std::string> loader;
  for (const auto& [key, version] : index.dependencies) {
    if (key == "minecraft") {
      project.Minecraft = version;
      continue;
    }
    LUMVEX_TRY_ASSIGN(std::string platform, PlatformOfLoaderKey(key));
    if (loader) return Fail(fmt::format("the pack needs two loaders, {} and {}", quote(*loader), quote(key)));
    loader = key;
    project.Platform = std::move(platform);
    project.PlatformVersion = version;
  }
  if (project.Minecraft.empty()) return Fail("the pack names no Minecraft version");
  return project;
}

// The kind of content an install directory holds, by the directory a path
// lies in; none outside the install directories.
std::optional<std::string> installKindOf(const std::string& path) {
  static const std::vector<std::string> kTypes{"mod", "resourcepack", "datapack", "shader", "plugin"};
  const std::vector<std::string> dirs = project::Paths{}.Directories();
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    if (path.starts_with(dirs[i] + "/")) return kTypes[i];
  }
  return std::nullopt;
}

std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// A file that came with the pack but from no Modrinth project: the user's,
// as a "local" package.
project::Package localPackage(const std::string& path, std::int64_t size, std::string sha512) {
  return project::Package{.Name = fileNameOf(path),
                          .Source = "local",
                          .Type = installKindOf(path).value_or(""),
                          .Path = path,
                          .Size = size,
                          .SHA512 = std::move(sha512),
                          .Direct = true};
}

// Every file of the pack is checked against the folder it goes to before
// anything is asked or written: the project's path rule, and for the
// files of the index, which the lock will hold, a place in an install
// directory.
Result<void> checkTargets(const PackImport& pack, const std::vector<const PackFile*>& files) {
  for (const PackFile* file : files) LUMVEX_TRY(project::CheckInstalledPath(file->path, kPackOrigin, project::Paths{}));
  for (const OverrideFile& override : pack.contents.overrides) {
    LUMVEX_TRY(project::CheckTargetPath(override.path, kPackOrigin));
  }
  return {};
}

modrinth::Version versionOf(const modrinth::GetFileByHashResp& found) {
  modrinth::Version version;
  version.ID = found.ID;
  version.ProjectId = found.ProjectID;
  version.Name = found.Name;
  version.VersionNumber = found.VersionNumber;
  version.GameVersions = found.GameVersions;
  version.Loaders = found.Loaders;
  version.Environment = found.Environment;
  version.Files = found.Files;
  version.Dependencies = found.Dependencies;
  return version;
}

// The projects some other file of the pack requires.
std::set<std::string> requiredProjects(const std::vector<modrinth::Version>& versions) {
  std::map<std::string, std::string> projectOfVersion;
  for (const modrinth::Version& version : versions) projectOfVersion[version.ID] = version.ProjectId;
  std::set<std::string> required;
  for (const modrinth::Version& version : versions) {
    for (const modrinth::VersionDependency& dependency : version.Dependencies) {
      if (dependency.DependencyType != "required") continue;
      std::string projectID = dependency.ProjectID;
      if (projectID.empty() && projectOfVersion.contains(dependency.VersionID)) {
        projectID = projectOfVersion[dependency.VersionID];
      }
      if (!projectID.empty() && projectID != version.ProjectId) required.insert(projectID);
    }
  }
  return required;
}

// The files of the index this side installs: an env that leaves the side
// out skips a file, and an override at the same path takes its place.
std::vector<const PackFile*> filesForSide(const PackImport& pack) {
  std::set<std::string> overridden;
  for (const OverrideFile& override : pack.contents.overrides) overridden.insert(override.path);
  std::vector<const PackFile*> files;
  for (const PackFile& file : pack.contents.index.files) {
    if (file.env && (pack.project.Side == "server" ? file.env->server : file.env->client) == "unsupported") continue;
    if (overridden.contains(file.path)) continue;
    files.push_back(&file);
  }
  return files;
}

// The planned download of an index file; its project is filled in by the
// caller when the service knows the file.
install::packagePlan planOf(const PackFile& file) {
  install::packagePlan plan;
  plan.Project.Project.Title = fileNameOf(file.path);
  plan.File = modrinth::VersionFiles{.Hashes = {.Sha1 = file.sha1, .Sha512 = file.sha512},
                                     .URL = file.downloads.front(),
                                     .Filename = fileNameOf(file.path),
                                     .Size = file.fileSize};
  plan.Path = file.path;
  return plan;
}

// Manifest entries named after files: the file name without its extension,
// made unique with a number.
std::string uniqueName(const project::Manifest& manifest, const std::string& path) {
  const std::string stem = std::filesystem::path(path).stem().string();
  std::string name = stem;
  for (int n = 2; manifest.Dependencies && manifest.Dependencies->contains(name); ++n)
    name = fmt::format("{}-{}", stem, n);
  return name;
}

struct importPlan {
  std::vector<install::packagePlan> plans;
  std::map<std::string, install::FullProject> byID;
  project::Manifest manifest;
};

Result<importPlan> planImport(install::Environment& env, const PackImport& pack) {
  const std::vector<const PackFile*> files = filesForSide(pack);
  LUMVEX_TRY(checkTargets(pack, files));

  std::vector<std::string> digests;
  for (const PackFile* file : files) digests.push_back(file->sha512);
  // Without the network nobody can say which project a file is of: every
  // one becomes the user's own, as a file Modrinth does not know does.
  std::map<std::string, modrinth::GetFileByHashResp> known;
  if (!digests.empty() && !env.offline) {
    LUMVEX_TRY_ASSIGN(known, env.client.GetFilesByHash(env.stop, digests));
  }
  std::vector<std::string> projectIDs;
  std::vector<modrinth::Version> versions;
  for (const auto& [digest, found] : known) {
    projectIDs.push_back(found.ProjectID);
    versions.push_back(versionOf(found));
  }
  std::map<std::string, modrinth::DetailedProject> projects;
  if (!projectIDs.empty()) {
    LUMVEX_TRY_ASSIGN(std::vector<modrinth::DetailedProject> found, env.client.GetProjects(env.stop, projectIDs));
    for (modrinth::DetailedProject& project : found) projects[project.ID] = std::move(project);
  }
  const std::set<std::string> required = requiredProjects(versions);

  importPlan result;
  result.manifest = project::Manifest{.Version = 1, .Project = pack.project};
  for (const PackFile* file : files) {
    install::packagePlan plan = planOf(*file);
    if (const auto found = known.find(file->sha512); found != known.end()) {
      const auto project = projects.find(found->second.ProjectID);
      if (project == projects.end()) {
        return Fail(fmt::format("project {} of {} is not on Modrinth", found->second.ProjectID, quote(file->path)));
      }
      plan.Project = {.Project = project->second,
                      .Version = versionOf(found->second),
                      .IsDependency = required.contains(project->first)};
      result.byID[project->first] = plan.Project;
      if (!plan.Project.IsDependency) {
        const std::string& slug = project->second.Slug.empty() ? project->first : project->second.Slug;
        result.manifest.SetDependency(slug, project::Dependency{.Version = plan.Project.Version.ID});
      }
    } else {
      if (!env.offline) {
        env.console.Out() << fmt::format("Not found on Modrinth, installed as a local package: {}\n",
                                         PrintablePath(file->path));
      }
      result.manifest.SetDependency(uniqueName(result.manifest, file->path), project::Dependency{.Path = file->path});
    }
    LUMVEX_TRY_ASSIGN(const install::FileState state, install::InspectInstalledFile(plan.Path, file->sha512));
    plan.Download = state != install::FileState::Intact;
    result.plans.push_back(std::move(plan));
  }
  for (const OverrideFile& override : pack.contents.overrides) {
    if (!installKindOf(override.path)) continue;
    result.manifest.SetDependency(uniqueName(result.manifest, override.path),
                                  project::Dependency{.Path = override.path});
  }
  std::ranges::stable_sort(result.plans, {},
                           [](const install::packagePlan& plan) { return plan.Project.Project.Title; });
  LUMVEX_TRY(install::markCached(env, result.plans));
  if (env.offline && !files.empty()) {
    env.console.Out() << fmt::format(
        "Offline, the pack's {} {} cannot be matched to Modrinth projects: {} installed as local packages.\n",
        files.size(), files.size() == 1 ? "file" : "files", files.size() == 1 ? "it is" : "they are");
  }
  return result;
}

// The files of the folder the import would replace with other bytes: the
// user's own, since lumvex installed nothing in a new project. An override
// that lands on a file is read once ahead to compare its bytes.
Result<std::vector<std::string>> foreignFiles(const PackImport& pack, const std::vector<install::packagePlan>& plans) {
  std::vector<std::string> foreign;
  for (const install::packagePlan& plan : plans) {
    LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(plan.Path));
    if (plan.Download && kind != EntryKind::Missing) foreign.push_back(plan.Path);
  }
  std::vector<OverrideFile> landing;
  for (const OverrideFile& override : pack.contents.overrides) {
    LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(override.path));
    if (kind != EntryKind::Missing) landing.push_back(override);
  }
  if (landing.empty()) return foreign;
  const auto compare = [&](const OverrideFile& file, ZipReader& reader) -> Result<void> {
    downloader::SHA512Hasher hasher;
    LUMVEX_TRY(reader.Read(file.size, [&](std::string_view bytes) -> Result<void> {
      hasher.Update(bytes);
      return {};
    }));
    LUMVEX_TRY_ASSIGN(const bool same, downloader::MatchesSHA512(file.path, hasher.HexDigest()));
    if (!same) foreign.push_back(file.path);
    return {};
  };
  LUMVEX_TRY(UnpackOverrides(pack.file, pack.name, landing, compare));
  std::ranges::sort(foreign);
  return foreign;
}

// Unpacks the override files into the transaction, each verified on its way
// into a temporary file beside its target; those in install directories
// become "local" packages.
Result<void> stageOverrides(install::Transaction& transaction, const PackImport& pack,
                            const std::vector<std::string>& foreign, std::vector<project::Package>& packages) {
  return UnpackOverrides(
      pack.file, pack.name, pack.contents.overrides, [&](const OverrideFile& file, ZipReader& reader) -> Result<void> {
        const std::filesystem::path target(file.path);
        LUMVEX_TRY(transaction.PrepareDirectory(target.parent_path()));
        LUMVEX_TRY_ASSIGN(TempFile staged,
                          TempFile::Create(DirectoryOf(target), kDownloadPrefix, TempFile::kUserFileMode));
        downloader::SHA512Hasher hasher;
        LUMVEX_TRY(reader.Read(file.size, [&](std::string_view bytes) -> Result<void> {
          hasher.Update(bytes);
          return staged.Write(bytes);
        }));
        LUMVEX_TRY(staged.Close());
        if (installKindOf(file.path)) packages.push_back(localPackage(file.path, file.size, hasher.HexDigest()));
        const bool keep = std::ranges::find(foreign, file.path) != foreign.end();
        transaction.Install(downloader::StagedFile(file.path, std::move(staged)), keep);
        return {};
      });
}

}  // namespace

Result<PackImport> ReadPackForImport(const std::filesystem::path& path, std::string_view side) {
  PackImport pack{.name = path};
  Result<FileDescriptor> file = OpenRegularFile(path);
  if (!file && file.error().IsNotExist()) {
    return Fail(Error::Wrap(fmt::format("cannot open {}: no such file", path.string()), std::move(file).error()));
  }
  if (!file) return Fail(std::move(file).error());
  pack.file = std::move(*file);
  LUMVEX_TRY_ASSIGN(pack.contents, ReadPack(pack.file, path, side));
  LUMVEX_TRY_ASSIGN(pack.project, projectOf(pack.contents.index, side));
  return pack;
}

Result<bool> ImportPack(install::Environment& env, const PackImport& pack) {
  LUMVEX_TRY_ASSIGN(importPlan plan, planImport(env, pack));
  if (!pack.contents.overrides.empty()) {
    env.console.Out() << fmt::format("The pack's overrides add {} files.\n", pack.contents.overrides.size());
  }
  LUMVEX_TRY_ASSIGN(const std::vector<std::string> foreign, foreignFiles(pack, plan.plans));
  LUMVEX_TRY_ASSIGN(const bool proceed,
                    install::ConfirmPlan(env.console, plan.plans, {.foreign = foreign},
                                         {.force = env.force, .atEnd = prompt::EndOfInput::Declines}));
  if (!proceed) return false;

  const auto writeProject = [&](install::Transaction& transaction) -> Result<void> {
    project::Lock lock{.Version = 1};
    for (const install::packagePlan& planned : plan.plans) {
      lock.Packages.push_back(planned.Project.Project.ID.empty()
                                  ? localPackage(planned.Path, planned.File.Size, planned.File.Hashes.Sha512)
                                  : install::lockPackage(planned, plan.byID));
    }
    LUMVEX_TRY(stageOverrides(transaction, pack, foreign, lock.Packages));
    lock.Normalize();
    LUMVEX_TRY_ASSIGN(const std::string manifestText, project::EncodeManifest(plan.manifest));
    LUMVEX_TRY_ASSIGN(const std::string lockText, project::EncodeLock(lock));
    LUMVEX_TRY(transaction.Write(project::kManifestPath, manifestText, std::nullopt, "manifest"));
    return transaction.Write(project::kLockPath, lockText, std::nullopt, "lock");
  };
  // The pack's downloads stay on the hosts a pack may name, redirects too.
  install::Environment packEnv = env;
  packEnv.checkDownloadRedirect = CheckDownloadURL;
  LUMVEX_TRY(install::applyNewProject(packEnv, plan.plans, foreign, writeProject));
  return true;
}

}  // namespace lumvex::modpack
