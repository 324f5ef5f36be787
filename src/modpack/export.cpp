#include "modpack/export.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/ascii.h"
#include "base/files.h"
#include "base/quote.h"
#include "base/temp_file.h"
#include "downloader/sha512.h"
#include "modpack/index.h"
#include "modpack/loaders.h"
#include "modpack/pack_path.h"
#include "modpack/zip_writer.h"
#include "project/kinds.h"
#include "project/path_rule.h"

namespace lumvex::modpack {
namespace {

constexpr std::string_view kOverridesFolder = "overrides/";

// A path of the project as the pack writes it; a path outside the project
// (an absolute install directory, "..") cannot be carried.
Result<std::string> packPathOf(std::string_view path) {
  auto checked = CheckPackPath(path);
  if (!checked) return Fail(Error::Wrap(fmt::format("cannot export {}", quote(path)), std::move(checked).error()));
  return checked;
}

// Builds the index's dependencies: the Minecraft version, and the loader's version when
// LoaderKeyOfPlatform gives a key for the platform. Without a key the platform version is not
// looked at, so it may be empty.
Result<std::map<std::string, std::string>> dependenciesOf(const project::Project& project) {
  if (project.Minecraft.empty())
    return Fail("the project's Minecraft version is empty; the pack's \"minecraft\" needs one");
  std::map<std::string, std::string> dependencies{{"minecraft", project.Minecraft}};
  LUMVEX_TRY_ASSIGN(const std::optional<std::string> loader, LoaderKeyOfPlatform(project.Platform));
  if (loader) {
    if (project.PlatformVersion.empty()) {
      return Fail(fmt::format("the project's platform version is empty; the pack's {} needs one", quote(*loader)));
    }
    dependencies[*loader] = project.PlatformVersion;
  }
  return dependencies;
}

// The env of a package as the pack it came from gave it; none where that
// pack gave none, or for a package that came from no pack.
std::optional<FileEnv> packedEnv(const project::Package& package) {
  if (!package.Env || (package.Env->client.empty() && package.Env->server.empty())) return std::nullopt;
  return package.Env;
}

// The env a package is exported with: the one its pack gave it; for a
// package that came from no pack, the sides of its version, and never a
// server's for a shader or resource pack, which no server takes.
std::optional<FileEnv> envOf(const project::Package& package, const modrinth::Version& version) {
  if (package.Env) return packedEnv(package);
  FileEnv derived = EnvOfEnvironment(version.Environment);
  const project::Kind* kind = project::FindKind(package.Type);
  if (kind != nullptr && kind->clientOnly) derived.server = "unsupported";
  return derived;
}

// The index entry of a package the pack downloads: digests of the file on
// disk, which must be the file the lock records, and the download and sides
// of its version, or a "url" package's address and the sides its pack gave.
Result<PackFile> indexFileOf(const project::Package& package,
                             const std::map<std::string, modrinth::Version>& versions) {
  LUMVEX_TRY_ASSIGN(std::string path, packPathOf(package.Path));
  auto digests = downloader::SHA1AndSHA512(package.Path);
  if (!digests) return Fail(Error::Wrap(fmt::format("export {}", quote(package.Path)), std::move(digests).error()));
  if (!SameDigest(digests->sha512, package.SHA512)) {
    return Fail(fmt::format("{} has changed since it was installed; run lumvex install first", quote(package.Path)));
  }
  if (package.Source == project::Source::Url) {
    return PackFile{.path = std::move(path),
                    .sha1 = std::move(digests->sha1),
                    .sha512 = std::move(digests->sha512),
                    .env = packedEnv(package),
                    .downloads = {package.URL},
                    .fileSize = package.Size};
  }
  const auto version = versions.find(package.VersionID);
  if (version == versions.end()) {
    return Fail(fmt::format("version {} of {} ({}) is no longer on Modrinth", quote(package.Version),
                            quote(package.Name), package.VersionID));
  }
  const auto published = std::ranges::find_if(version->second.Files, [&](const modrinth::VersionFiles& file) {
    return SameDigest(file.Hashes.Sha512, package.SHA512);
  });
  if (published == version->second.Files.end()) {
    return Fail(fmt::format("version {} of {} has no file with the SHA-512 that lumvex.lock records for {}",
                            quote(package.Version), quote(package.Name), quote(package.Path)));
  }
  return PackFile{.path = std::move(path),
                  .sha1 = std::move(digests->sha1),
                  .sha512 = std::move(digests->sha512),
                  .env = envOf(package, version->second),
                  .downloads = {published->URL},
                  .fileSize = package.Size};
}

// Adds a file, or a folder with everything below it, to `overrides`;
// lumvex's own files and the files of the index are left out.
Result<void> include(const std::string& path, const std::set<std::string>& indexed, std::set<std::string>& overrides) {
  LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(path));
  switch (kind) {
    case EntryKind::RegularFile:
      // An indexed path is dropped without an error: the importer lets an override win over an
      // index file at the same path, so carrying both would make the index entry useless. The set
      // also absorbs a file that two includes reach.
      if (!indexed.contains(path)) overrides.insert(path);
      return {};
    case EntryKind::Directory: {
      LUMVEX_TRY_ASSIGN(const std::vector<std::string> names, ListDirectory(path));
      for (const std::string& name : names) {
        // The ".lumvex" test applies at every depth, but the manifest and lock names are skipped
        // only in the project's root: config/lumvex.toml is still carried.
        if (name.starts_with(".lumvex") || (path == "." && (name == "lumvex.toml" || name == "lumvex.lock"))) continue;
        // Walking "." joins names as "./mods". The path is cleaned first because the lookup in
        // `indexed` compares plain strings.
        LUMVEX_TRY(include(project::CleanPath(path + "/" + name), indexed, overrides));
      }
      return {};
    }
    case EntryKind::Missing:
      return Fail(fmt::format("cannot include {}: it does not exist", quote(path)));
    // A link met anywhere below an included folder ends the whole export too; it is not skipped.
    case EntryKind::SymbolicLink:
      return Fail(fmt::format("cannot include {}: it is a symbolic link", quote(path)));
    case EntryKind::Other:
      break;
  }
  return Fail(fmt::format("cannot include {}: it is no regular file or folder", quote(path)));
}

// The pack may be written anywhere the command line says, but never over
// a file of the project lumvex reads (lumvex.toml, lumvex.lock, .lumvex/,
// .git/), nor over a file it installed, nor under a temporary file's name.
Result<void> checkOutput(const std::string& output, const project::Lock& lock) {
  const auto refuse = [&](std::string_view why) {
    return Fail(fmt::format("unsafe path {} in -o: {}", quote(output), why));
  };
  if (project::IsTemporaryFileName(output)) return refuse("it names a temporary file of lumvex");
  LUMVEX_TRY_ASSIGN(const std::filesystem::path root, ResolvePath("."));
  LUMVEX_TRY_ASSIGN(const std::filesystem::path followed, FollowLinks(output));
  LUMVEX_TRY_ASSIGN(const std::filesystem::path target, ResolvePath(followed));
  LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(target));
  if (kind == EntryKind::Directory) return refuse("it is a directory");
  const std::string inside = target.lexically_relative(root).generic_string();
  if (inside.empty() || inside == ".." || inside.starts_with("../")) return {};
  LUMVEX_TRY(project::CheckPathSpelling(inside, "-o"));
  if (lock.FindPath(inside) != nullptr) return refuse("it is a file lumvex installed");
  return {};
}

Result<void> writePack(const std::string& output, const PackIndex& index, const std::set<std::string>& overrides) {
  Result<TempFile> created = TempFile::Create(DirectoryOf(output), TempKind::Metadata, TempFile::kUserFileMode);
  if (!created && created.error().IsNotExist()) {
    return Fail(Error::Wrap(fmt::format("cannot write {}: its folder does not exist", quote(output)),
                            std::move(created).error()));
  }
  LUMVEX_TRY_ASSIGN(TempFile file, std::move(created));
  ZipWriter zip(file);
  LUMVEX_TRY(zip.Add(kIndexName, EncodeIndex(index)));
  for (const std::string& path : overrides) LUMVEX_TRY(zip.AddFile(std::string(kOverridesFolder) + path, path));
  LUMVEX_TRY(zip.Finish());
  LUMVEX_TRY(file.Sync());
  return file.CommitOver(output);
}

}  // namespace

// Works byte by byte: "My Pack" and "1.0/b" give "My-Pack-1.0-b.mrpack", and a letter of two UTF-8
// bytes becomes "--". As "/" is replaced too, the result is a single name, not a path.
std::string PackFileName(std::string_view name, std::string_view version) {
  std::string fileName = fmt::format("{}-{}", name, version);
  std::ranges::replace_if(
      fileName,
      [](char c) {
        return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                 c == '-');
      },
      '-');
  // A leading dot would hide the file.
  if (fileName.starts_with('.')) fileName.front() = '-';
  return fileName + ".mrpack";
}

Result<ExportSummary> ExportPack(std::stop_token stop, modrinth::Client& client, const project::Manifest& manifest,
                                 const project::Lock& lock, const ExportOptions& options) {
  PackIndex index{.versionId = options.packVersion, .name = manifest.Project.Name};
  LUMVEX_TRY_ASSIGN(index.dependencies, dependenciesOf(manifest.Project));

  std::vector<std::string> versionIDs;
  std::set<std::string> indexed;
  std::set<std::string> overrides;
  for (const project::Package& package : lock.Packages) {
    LUMVEX_TRY_ASSIGN(std::string path, packPathOf(package.Path));
    switch (package.Source) {
      case project::Source::Modrinth:
        versionIDs.push_back(package.VersionID);
        indexed.insert(path);
        break;
      case project::Source::Url:
        indexed.insert(path);
        break;
      case project::Source::Local:
        overrides.insert(path);
        break;
    }
  }
  const std::string output = options.output.empty() ? PackFileName(index.name, index.versionId) : options.output;
  LUMVEX_TRY(checkOutput(output, lock));
  for (const std::string& includePath : options.includes) {
    // A folder reached through a link out of the project would carry
    // another place's files into the pack.
    auto path = project::CheckProjectPath(includePath, "--include");
    if (path && project::IsTemporaryFileName(*path)) {
      path = Fail(fmt::format("unsafe path {} in --include: it names a temporary file of lumvex", quote(includePath)));
    }
    if (!path) return Fail(Error::Wrap(fmt::format("cannot include {}", quote(includePath)), std::move(path).error()));
    LUMVEX_TRY(include(*path, indexed, overrides));
  }

  std::map<std::string, modrinth::Version> versions;
  if (!versionIDs.empty()) {
    LUMVEX_TRY_ASSIGN(std::vector<modrinth::Version> found, client.GetVersionsByID(stop, versionIDs));
    for (modrinth::Version& version : found) versions[version.ID] = std::move(version);
  }
  for (const project::Package& package : lock.Packages) {
    if (package.Source == project::Source::Local) continue;
    LUMVEX_TRY_ASSIGN(PackFile file, indexFileOf(package, versions));
    index.files.push_back(std::move(file));
  }
  std::ranges::sort(index.files, {}, &PackFile::path);

  LUMVEX_TRY(writePack(output, index, overrides));
  return ExportSummary{.output = output, .downloads = index.files.size(), .overrides = overrides.size()};
}

}  // namespace lumvex::modpack
