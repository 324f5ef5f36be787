#include "project/lock.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

#include "base/ascii.h"
#include "base/files.h"
#include "base/quote.h"
#include "project/paths.h"
#include "project/toml_reader.h"
#include "project/toml_writer.h"

namespace lumvex::project {
namespace {

constexpr std::int64_t kLockVersion = 1;
constexpr std::size_t kSHA512Digits = 128;
constexpr std::int64_t kMinInteger = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxInteger = std::numeric_limits<std::int64_t>::max();

bool sameIdentity(const Package& existing, const Package& incoming) {
  if (!existing.ProjectID.empty()) return incoming.ProjectID == existing.ProjectID;
  return incoming.ProjectID.empty() && !existing.Path.empty() && incoming.Path == existing.Path;
}

// Packages without a project ID first, by path; then by project ID.
void normalize(Lock& lock) {
  for (Package& package : lock.Packages) {
    std::stable_sort(package.Dependencies.begin(), package.Dependencies.end(),
                     [](const PackageDependency& a, const PackageDependency& b) {
                       return std::tie(a.ProjectID, a.VersionID) < std::tie(b.ProjectID, b.VersionID);
                     });
  }
  std::stable_sort(lock.Packages.begin(), lock.Packages.end(), [](const Package& a, const Package& b) {
    return std::tie(a.ProjectID, a.Path) < std::tie(b.ProjectID, b.Path);
  });
}

void addIfNotEmpty(TomlTable& table, std::string key, const std::string& value) {
  if (!value.empty()) table.AddText(std::move(key), value);
}

TomlTable metadataTable(const PackageMetadata& metadata) {
  TomlTable table;
  table.AddText("id", metadata.ID)
      .AddText("artifact_version", metadata.ArtifactVersion)
      .AddText("platform", metadata.Platform)
      .AddText("inspected_sha512", metadata.InspectedSHA512);
  if (!metadata.Requires.empty()) {
    TomlTable requirements;
    for (const auto& [key, value] : metadata.Requires) requirements.AddText(key, value);
    table.AddTable("requires", std::move(requirements));
  }
  return table;
}

TomlTable dependencyTable(const PackageDependency& dependency) {
  TomlTable table;
  addIfNotEmpty(table, "project_id", dependency.ProjectID);
  addIfNotEmpty(table, "version_id", dependency.VersionID);
  table.AddBoolean("required", dependency.Required);
  return table;
}

TomlTable packageTable(const Package& package) {
  TomlTable table;
  table.AddText("name", package.Name).AddText("source", std::string(SourceName(package.Source)));
  addIfNotEmpty(table, "url", package.URL);
  addIfNotEmpty(table, "project_id", package.ProjectID);
  addIfNotEmpty(table, "version_id", package.VersionID);
  table.AddText("version", package.Version);
  addIfNotEmpty(table, "version_type", package.VersionType);
  table.AddText("type", package.Type)
      .AddText("path", package.Path)
      .AddInteger("size", package.Size)
      .AddText("sha512", package.SHA512)
      .AddBoolean("direct", package.Direct);
  if (package.Env) {
    TomlTable env;
    addIfNotEmpty(env, "client", package.Env->client);
    addIfNotEmpty(env, "server", package.Env->server);
    table.AddTable("env", std::move(env));
  }
  if (package.Metadata) table.AddTable("metadata", metadataTable(*package.Metadata));
  if (!package.Dependencies.empty()) {
    std::vector<TomlTable> dependencies;
    for (const PackageDependency& dependency : package.Dependencies)
      dependencies.push_back(dependencyTable(dependency));
    table.AddTableArray("dependencies", std::move(dependencies));
  }
  return table;
}

TomlTable lockDocument(const Lock& lock) {
  TomlTable document;
  document.AddInteger("version", lock.Version);
  std::vector<TomlTable> packages;
  for (const Package& package : lock.Packages) packages.push_back(packageTable(package));
  document.AddTableArray("package", std::move(packages));
  return document;
}

Result<PackageMetadata> readMetadata(const TomlTableReader& reader) {
  PackageMetadata metadata;
  LUMVEX_TRY(reader.Text("id", metadata.ID));
  LUMVEX_TRY(reader.Text("artifact_version", metadata.ArtifactVersion));
  LUMVEX_TRY(reader.Text("platform", metadata.Platform));
  LUMVEX_TRY(reader.Text("inspected_sha512", metadata.InspectedSHA512));
  LUMVEX_TRY_ASSIGN(const auto requirements, reader.Table("requires"));
  if (requirements) LUMVEX_TRY(requirements->TextMap(metadata.Requires));
  return metadata;
}

Result<PackageDependency> readDependency(const TomlTableReader& reader) {
  PackageDependency dependency;
  LUMVEX_TRY(reader.Text("project_id", dependency.ProjectID));
  LUMVEX_TRY(reader.Text("version_id", dependency.VersionID));
  LUMVEX_TRY(reader.Boolean("required", dependency.Required));
  return dependency;
}

// A package refused, named, at its place in the file.
Error packageError(const TomlTableReader& reader, const std::string& name, std::string_view problem) {
  return reader.Source().ErrorAt(reader.Node(), fmt::format("package {}: {}", quote(name), problem));
}

Result<Package> readPackage(const TomlTableReader& reader) {
  Package package;
  LUMVEX_TRY(reader.Text("name", package.Name));
  std::string source;
  LUMVEX_TRY(reader.Text("source", source));
  LUMVEX_TRY(reader.Text("url", package.URL));
  LUMVEX_TRY(reader.Text("project_id", package.ProjectID));
  LUMVEX_TRY(reader.Text("version_id", package.VersionID));
  LUMVEX_TRY(reader.Text("version", package.Version));
  LUMVEX_TRY(reader.Text("version_type", package.VersionType));
  LUMVEX_TRY(reader.Text("type", package.Type));
  LUMVEX_TRY(reader.Text("path", package.Path));
  // lumvex writes "/" on every platform; a lock written elsewhere may hold "\".
  package.Path = WithForwardSlashes(package.Path);
  LUMVEX_TRY(reader.Integer("size", kMinInteger, kMaxInteger, package.Size));
  LUMVEX_TRY(reader.Text("sha512", package.SHA512));
  LUMVEX_TRY(reader.Boolean("direct", package.Direct));
  LUMVEX_TRY_ASSIGN(const auto env, reader.Table("env"));
  if (env) {
    PackageEnv sides;
    LUMVEX_TRY(env->Text("client", sides.client));
    LUMVEX_TRY(env->Text("server", sides.server));
    package.Env = std::move(sides);
  }
  LUMVEX_TRY_ASSIGN(const auto metadata, reader.Table("metadata"));
  if (metadata) {
    LUMVEX_TRY_ASSIGN(package.Metadata, readMetadata(*metadata));
  }
  LUMVEX_TRY_ASSIGN(const auto dependencies, reader.TableArray("dependencies"));
  for (const TomlTableReader& dependency : dependencies) {
    LUMVEX_TRY_ASSIGN(PackageDependency edge, readDependency(dependency));
    package.Dependencies.push_back(std::move(edge));
  }
  // Checked once every field has its type, so a mistyped one is named first.
  const std::optional<Source> known = SourceNamed(source);
  if (!known) {
    return Fail(packageError(reader, package.Name,
                             fmt::format("source {} is not \"modrinth\", \"local\" or \"url\"", quote(source))));
  }
  package.Source = *known;
  return package;
}

// A lock may come from anyone: a package lumvex would act on wrongly is
// refused. Its source decides what lumvex may replace and remove, its digest
// is how a file is known to be intact (a "local" package of the user's own
// may leave it empty), a "url" package is fetched from its address alone
// (which downloads check against the hosts packs may use), and two packages
// at one path would overwrite each other.
Result<void> checkPackage(const TomlTableReader& reader, const Package& package,
                          std::map<std::string, std::string>& namesByPath) {
  const auto refuse = [&](std::string_view problem) { return Fail(packageError(reader, package.Name, problem)); };
  if ((package.Source == Source::Url) == package.URL.empty()) {
    return refuse(package.URL.empty() ? "a \"url\" package needs its url" : "only a \"url\" package has a url");
  }
  const bool digestKnown = !(package.Source == Source::Local && package.SHA512.empty());
  if (digestKnown && !IsHexDigest(package.SHA512, kSHA512Digits)) {
    return refuse(fmt::format("sha512 is not {} hexadecimal digits", kSHA512Digits));
  }
  if (package.Env) {
    for (const std::string* side : {&package.Env->client, &package.Env->server}) {
      if (!side->empty() && *side != "required" && *side != "optional" && *side != "unsupported") {
        return refuse(fmt::format("env side {} is not \"required\", \"optional\" or \"unsupported\"", quote(*side)));
      }
    }
  }
  const auto [other, inserted] = namesByPath.emplace(CleanPath(package.Path), package.Name);
  if (!inserted)
    return refuse(fmt::format("path {} is also that of package {}", quote(package.Path), quote(other->second)));
  return {};
}

Result<Lock> readLock(const TomlSource& source) {
  const TomlTableReader root(source, source.Root(), "");
  Lock lock;
  LUMVEX_TRY(root.Integer("version", kMinInteger, kMaxInteger, lock.Version));
  LUMVEX_TRY_ASSIGN(const auto packages, root.TableArray("package"));
  std::map<std::string, std::string> namesByPath;
  for (const TomlTableReader& package : packages) {
    LUMVEX_TRY_ASSIGN(Package read, readPackage(package));
    LUMVEX_TRY(checkPackage(package, read, namesByPath));
    lock.Packages.push_back(std::move(read));
  }
  return lock;
}

}  // namespace

void Lock::MergePackages(std::vector<Package> incoming) {
  for (Package& package : incoming) {
    const auto match = std::find_if(Packages.begin(), Packages.end(),
                                    [&](const Package& existing) { return sameIdentity(existing, package); });
    if (match == Packages.end()) {
      Packages.push_back(std::move(package));
      continue;
    }
    package.Direct = package.Direct || match->Direct;
    *match = std::move(package);
  }
}

void Lock::Normalize() {
  if (Version == 0) Version = kLockVersion;
  normalize(*this);
}

Result<LockFile> ReadLockFile() {
  const std::filesystem::path path(kLockPath);
  auto text = ReadTomlFile(path);
  if (!text && text.error().IsNotExist()) return LockFile{Lock{.Version = kLockVersion, .Packages = {}}, std::nullopt};
  if (!text) return Fail(std::move(text).error());
  LUMVEX_TRY_ASSIGN(Lock lock, DecodeLock(*text, path.filename().string()));
  return LockFile{std::move(lock), std::move(*text)};
}

Result<Lock> LoadLock() {
  LUMVEX_TRY_ASSIGN(LockFile file, ReadLockFile());
  return std::move(file.lock);
}

Result<Lock> DecodeLock(std::string text, std::string origin) {
  LUMVEX_TRY_ASSIGN(const TomlSource source, TomlSource::Parse(std::move(text), std::move(origin)));
  return readLock(source);
}

Result<std::string> EncodeLock(const Lock& lock) { return WriteToml(lockDocument(lock)); }

}  // namespace lumvex::project
