#include "modpack/import.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/ascii.h"
#include "base/files.h"
#include "base/quote.h"
#include "base/temp_file.h"
#include "downloader/download_hosts.h"
#include "downloader/sha512.h"
#include "install/apply.h"
#include "install/artifact_path.h"
#include "install/cached_files.h"
#include "install/compatibility.h"
#include "install/installed_file.h"
#include "install/plan_table.h"
#include "install/transaction.h"
#include "modpack/loaders.h"
#include "modpack/pack_path.h"
#include "project/kinds.h"
#include "project/lock.h"
#include "project/path_rule.h"
#include "project/paths.h"

namespace lumvex::modpack {
namespace {

using jarmeta::ZipReader;

// Reads the dependencies as one Minecraft version and at most one loader. With no loader the
// platform stays "vanilla" and its version empty; a key that PlatformOfLoaderKey refuses fails the
// import.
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
  // An empty version string is refused just like a missing "minecraft" key.
  if (project.Minecraft.empty()) return Fail("the pack names no Minecraft version");
  return project;
}

// The kind of content an install directory holds, by the directory a path
// lies in; none outside the install directories.
std::optional<std::string> installKindOf(const std::string& path) {
  for (const project::Kind* kind : project::kKinds) {
    if (path.starts_with(project::Paths{}.DirectoryOf(*kind) + "/")) return std::string(kind->key);
  }
  return std::nullopt;
}

// Whether a file lies in an install directory itself, where the game finds
// it as one mod or pack; a file further down (an unpacked resource pack's
// own files) is part of something else.
bool directlyInInstallDirectory(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().generic_string();
  const std::vector<std::string> dirs = project::Paths{}.Directories();
  return std::ranges::find(dirs, folder) != dirs.end();
}

// The kind of content the folder of a path holds: an install directory's,
// or "datapack" in "datapacks/", where packs put data packs for the mods
// that load them into every world.
std::optional<std::string> folderKindOf(const std::string& path) {
  if (path.starts_with("datapacks/")) return std::string(project::kDatapack.key);
  return installKindOf(path);
}

// The kind of a file the service knows: the kind its project is, unless the
// pack puts it in the folder of another kind the project ships (the data
// pack of a project that also ships mods).
std::string kindOf(const modrinth::DetailedProject& project, const PackFile& file, std::string_view platform) {
  modrinth::DetailedProject kinded = project;
  kinded.ProjectType = install::ProjectKind(project, platform);
  const std::optional<std::string> folder = folderKindOf(file.path);
  if (folder && install::AdmitsKind(kinded, *folder)) return *folder;
  return kinded.ProjectType;
}

std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// A file that came with the pack but from no Modrinth project: the user's,
// as a "local" package.
project::Package localPackage(const std::string& path, std::int64_t size, std::string sha512) {
  return project::Package{.Name = fileNameOf(path),
                          .Source = project::Source::Local,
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

// Carries a hash look-up's reply over into the Version type that requiredProjects and the install
// plan work with.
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
  // A dependency may name only a version. This map finds its project, but just for versions that
  // are in the pack; any other such dependency is passed over.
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
      // A project that requires itself does not count, or it would be marked a dependency and drop
      // out of the manifest.
      if (!projectID.empty() && projectID != version.ProjectId) required.insert(projectID);
    }
  }
  return required;
}

// The files of the index this side installs: an override at the same path
// takes a file's place, and a file whose env leaves the side out goes to
// `leftOut`.
std::vector<const PackFile*> filesForSide(const PackImport& pack, std::vector<std::string>& leftOut) {
  std::set<std::string> overridden;
  for (const OverrideFile& override : pack.contents.overrides) overridden.insert(override.path);
  std::vector<const PackFile*> files;
  for (const PackFile& file : pack.contents.index.files) {
    if (overridden.contains(file.path)) continue;
    if (EnvOnSide(file.env, pack.project.Side) == "unsupported") {
      leftOut.push_back(file.path);
      continue;
    }
    files.push_back(&file);
  }
  return files;
}

// Whether the pack itself names the side for a file, rather than leaving
// it to the side rules.
bool namesSide(const PackFile& file, std::string_view side) {
  if (!file.env) return false;
  return !(side == "server" ? file.env->server : file.env->client).empty();
}

// What the service knows of the files, by path: one bulk look-up by
// SHA-512, and one by SHA-1 for the files whose pack gives only that.
Result<std::map<std::string, modrinth::GetFileByHashResp>> lookUpFiles(install::Environment& env,
                                                                       const std::vector<const PackFile*>& files) {
  std::map<std::string, modrinth::GetFileByHashResp> byPath;
  for (const bool bySHA512 : {true, false}) {
    std::vector<std::string> digests;
    for (const PackFile* file : files) {
      if (bySHA512 ? !file->sha512.empty() : file->sha512.empty())
        digests.push_back(bySHA512 ? file->sha512 : file->sha1);
    }
    if (digests.empty()) continue;
    LUMVEX_TRY_ASSIGN(auto known, env.client.GetFilesByHash(env.stop, digests, bySHA512 ? "sha512" : "sha1"));
    for (const PackFile* file : files) {
      const auto found = known.find(bySHA512 ? file->sha512 : file->sha1);
      if (found != known.end()) byPath.emplace(file->path, found->second);
    }
  }
  return byPath;
}

// The file of the service's version that the pack names, found by the
// digest the pack gives.
const modrinth::VersionFiles* publishedFile(const modrinth::GetFileByHashResp& found, const PackFile& file) {
  const auto published = std::ranges::find_if(found.Files, [&](const modrinth::VersionFiles& candidate) {
    return file.sha512.empty() ? AsciiEqualFold(candidate.Hashes.Sha1, file.sha1)
                               : AsciiEqualFold(candidate.Hashes.Sha512, file.sha512);
  });
  return published == found.Files.end() ? nullptr : &*published;
}

// The planned download of an index file; its project is filled in by the
// caller when the service knows the file.
install::PackagePlan planOf(const PackFile& file) {
  install::PackagePlan plan;
  plan.Project.Project.Title = fileNameOf(file.path);
  plan.File = modrinth::VersionFiles{.Hashes = {.Sha1 = file.sha1, .Sha512 = file.sha512},
                                     .URL = file.downloads.front(),
                                     .Filename = fileNameOf(file.path),
                                     .Size = file.fileSize};
  plan.Path = file.path;
  return plan;
}

// The file already at a planned target. One the pack gives only a SHA-1
// for is compared by it, and when it matches, the plan takes the SHA-512 of
// its bytes for the lock.
Result<install::FileState> inspectTarget(install::PackagePlan& plan) {
  if (!plan.File.Hashes.Sha512.empty()) return install::InspectInstalledFile(plan.Path, plan.File.Hashes.Sha512);
  LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(plan.Path));
  if (kind == EntryKind::Missing) return install::FileState::Missing;
  if (kind != EntryKind::RegularFile) return install::FileState::NotAFile;
  LUMVEX_TRY_ASSIGN(downloader::FileDigests digests, downloader::SHA1AndSHA512(plan.Path));
  if (!SameDigest(digests.sha1, plan.File.Hashes.Sha1)) return install::FileState::Changed;
  plan.File.Hashes.Sha512 = std::move(digests.sha512);
  return install::FileState::Intact;
}

// Manifest entries named after files: the file name without its extension,
// made unique with a number.
std::string uniqueName(const project::Manifest& manifest, const std::string& path) {
  // For mods/map.jar and then resourcepacks/map.zip this gives "map" and "map-2"; a third would be
  // "map-3". Each entry must be set in the manifest before the next name is asked for, or both
  // would get the same one.
  const std::string stem = std::filesystem::path(path).stem().string();
  std::string name = stem;
  for (int n = 2; manifest.Dependencies && manifest.Dependencies->contains(name); ++n)
    name = fmt::format("{}-{}", stem, n);
  return name;
}

// The file of each project the import installs when the pack lists several
// versions of one project, by project ID: the one the game loads (a file
// switched on before one switched off), then the newest. The loaders refuse
// to start with two mods of one ID, and the lock holds one package a project.
std::map<std::string, const PackFile*> chosenFiles(const std::vector<const PackFile*>& files,
                                                   const std::map<std::string, modrinth::GetFileByHashResp>& known) {
  const auto rank = [&](const PackFile* file) {
    return std::pair(!install::IsDisabledPath(file->path), known.at(file->path).DatePublished);
  };
  std::map<std::string, const PackFile*> chosen;
  for (const PackFile* file : files) {
    const auto found = known.find(file->path);
    if (found == known.end()) continue;
    const auto [taken, first] = chosen.try_emplace(found->second.ProjectID, file);
    if (!first && rank(file) > rank(taken->second)) taken->second = file;
  }
  return chosen;
}

struct importPlan {
  std::vector<install::PackagePlan> plans;
  std::map<std::string, install::FullProject> byID;
  project::Manifest manifest;
  // The env of each planned index file as the pack gives it (empty where it
  // gives none), by path.
  std::map<std::string, FileEnv> env;
  // The files of the index the side does not install, in index order.
  std::vector<std::string> leftOut;
};

Result<importPlan> planImport(install::Environment& env, const PackImport& pack) {
  importPlan result;
  std::vector<const PackFile*> files = filesForSide(pack, result.leftOut);
  LUMVEX_TRY(checkTargets(pack, files));

  const std::string& side = pack.project.Side;
  // Without the network nobody can say which project a file is of: every
  // one becomes the user's own, as a file Modrinth does not know does.
  std::map<std::string, modrinth::GetFileByHashResp> known;
  if (!env.offline) {
    LUMVEX_TRY_ASSIGN(known, lookUpFiles(env, files));
  }
  std::vector<std::string> projectIDs;
  for (const auto& [path, found] : known) projectIDs.push_back(found.ProjectID);
  std::map<std::string, modrinth::DetailedProject> projects;
  if (!projectIDs.empty()) {
    LUMVEX_TRY_ASSIGN(std::vector<modrinth::DetailedProject> found, env.client.GetProjects(env.stop, projectIDs));
    for (modrinth::DetailedProject& project : found) projects[project.ID] = std::move(project);
  }

  result.manifest = project::Manifest{.Version = 1, .Project = pack.project};
  // The files the service knows, as the rules see them; a file the pack
  // leaves to the side rules stays out where they refuse it.
  std::map<std::string, install::FullProject> byPath;
  std::vector<modrinth::Version> versions;
  std::erase_if(files, [&](const PackFile* file) {
    const auto found = known.find(file->path);
    if (found == known.end()) return false;
    const auto project = projects.find(found->second.ProjectID);
    if (project == projects.end()) return false;
    install::FullProject fp{.Project = project->second, .Version = versionOf(found->second)};
    fp.Project.ProjectType = kindOf(project->second, *file, pack.project.Platform);
    if (!namesSide(*file, side) && !install::CheckSide(result.manifest, fp)) {
      result.leftOut.push_back(file->path);
      return true;
    }
    versions.push_back(fp.Version);
    byPath.emplace(file->path, std::move(fp));
    return false;
  });
  const std::set<std::string> required = requiredProjects(versions);
  const std::map<std::string, const PackFile*> chosen = chosenFiles(files, known);
  std::map<std::string, std::size_t> position;
  for (const PackFile& file : pack.contents.index.files) position.emplace(file.path, position.size());
  std::ranges::sort(result.leftOut, {}, [&](const std::string& path) { return position.at(path); });

  for (const PackFile* file : files) {
    install::PackagePlan plan = planOf(*file);
    if (const auto found = known.find(file->path); found != known.end()) {
      const auto fp = byPath.find(file->path);
      if (fp == byPath.end()) {
        return Fail(fmt::format("project {} of {} is not on Modrinth", found->second.ProjectID, quote(file->path)));
      }
      const std::string& projectID = fp->second.Project.ID;
      if (const PackFile* taken = chosen.at(projectID); taken != file) {
        env.console.Out() << fmt::format("The pack lists {} twice: installing {} ({}), leaving out {} ({}).\n",
                                         Printable(fp->second.Project.Title),
                                         Printable(known.at(taken->path).VersionNumber), PrintablePath(taken->path),
                                         Printable(found->second.VersionNumber), PrintablePath(file->path));
        continue;
      }
      plan.Project = fp->second;
      plan.Project.IsDependency = required.contains(projectID);
      // The service's record fills in what the pack leaves out: the SHA-512
      // every download is verified by, and a size of 0 (not known).
      const modrinth::VersionFiles* published = publishedFile(found->second, *file);
      if (published == nullptr || published->Hashes.Sha512.empty()) {
        return Fail(fmt::format("version {} of {} has no file with the digest the pack gives for {}", found->second.ID,
                                quote(plan.Project.Project.Title), quote(file->path)));
      }
      if (plan.File.Hashes.Sha512.empty()) plan.File.Hashes.Sha512 = AsciiLower(published->Hashes.Sha512);
      if (plan.File.Size == 0) plan.File.Size = published->Size;
      result.byID[projectID] = plan.Project;
      if (!plan.Project.IsDependency) {
        const modrinth::DetailedProject& project = plan.Project.Project;
        const std::string& slug = project.Slug.empty() ? project.ID : project.Slug;
        // Any version: the lock holds the pack's, which install reproduces
        // and update moves. A file the pack ships switched off stays so.
        result.manifest.SetDependency(
            slug, project::Dependency{.Version = "*", .Enabled = !install::IsDisabledPath(file->path)});
      }
    } else {
      // Offline the file can come only from the download cache, which
      // knows files by their SHA-512.
      if (env.offline && file->sha512.empty()) {
        return Fail(fmt::format("{} in the pack has no SHA-512, so it cannot be taken from the download cache offline",
                                quote(file->path)));
      }
      if (env.offline) {
        plan.Source = project::Source::Local;
      } else {
        // Fetched again from the pack's address whenever it is missing, and
        // never updated. A file the pack gives only a SHA-1 for is verified
        // by it, and the lock keeps the SHA-512 of the verified bytes.
        env.console.Out() << fmt::format("Not found on Modrinth, installed from its download address: {}\n",
                                         PrintablePath(file->path));
        plan.Source = project::Source::Url;
      }
      plan.Project.Project.ProjectType = installKindOf(file->path).value_or("");
      result.manifest.SetDependency(uniqueName(result.manifest, file->path), project::Dependency{.Path = file->path});
    }
    result.env.emplace(file->path, file->env.value_or(FileEnv{}));
    LUMVEX_TRY_ASSIGN(const install::FileState state, inspectTarget(plan));
    plan.Download = state != install::FileState::Intact;
    result.plans.push_back(std::move(plan));
  }
  for (const OverrideFile& override : pack.contents.overrides) {
    if (!directlyInInstallDirectory(override.path)) continue;
    result.manifest.SetDependency(uniqueName(result.manifest, override.path),
                                  project::Dependency{.Path = override.path});
  }
  std::ranges::stable_sort(result.plans, {},
                           [](const install::PackagePlan& plan) { return plan.Project.Project.Title; });
  LUMVEX_TRY(install::MarkCached(env, result.plans));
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
Result<std::vector<std::string>> foreignFiles(const PackImport& pack, const std::vector<install::PackagePlan>& plans) {
  std::vector<std::string> foreign;
  for (const install::PackagePlan& plan : plans) {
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
                          TempFile::Create(DirectoryOf(target), TempKind::Download, TempFile::kUserFileMode));
        downloader::SHA512Hasher hasher;
        LUMVEX_TRY(reader.Read(file.size, [&](std::string_view bytes) -> Result<void> {
          hasher.Update(bytes);
          return staged.Write(bytes);
        }));
        LUMVEX_TRY(staged.Close());
        std::string digest = hasher.HexDigest();
        if (directlyInInstallDirectory(file.path)) packages.push_back(localPackage(file.path, file.size, digest));
        const bool keep = std::ranges::find(foreign, file.path) != foreign.end();
        transaction.Install(downloader::StagedFile(file.path, std::move(staged), std::move(digest)), keep);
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
  for (const std::string& path : plan.leftOut) {
    env.console.Out() << fmt::format("Not for the {} side, left out: {}\n", pack.project.Side, PrintablePath(path));
  }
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
    for (const install::PackagePlan& planned : plan.plans) {
      lock.Packages.push_back(install::LockPackage(planned, plan.byID));
      project::Package& package = lock.Packages.back();
      package.Env = plan.env.at(planned.Path);
      if (package.SHA512.empty()) package.SHA512 = transaction.StagedSHA512(planned.Path);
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
  packEnv.checkDownloadRedirect = downloader::CheckDownloadURL;
  // A file the pack gives no size may be as large as a whole pack.
  packEnv.unknownSizeLimit = install::kUnknownFileSizeLimit;
  LUMVEX_TRY(install::ApplyNewProject(packEnv, plan.plans, foreign, writeProject));
  return true;
}

}  // namespace lumvex::modpack
