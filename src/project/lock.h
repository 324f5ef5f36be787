#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "project/dependency.h"
#include "project/source.h"

namespace lumvex::project {

// Data about an artifact carried from lock file to lock file unchanged.
struct PackageMetadata {
  std::string ID;
  std::string ArtifactVersion;
  std::string Platform;
  std::string InspectedSHA512;
  std::map<std::string, std::string> Requires;

  friend bool operator==(const PackageMetadata&, const PackageMetadata&) = default;
};

// The sides a pack put a file on, as its index's `env` says: each of
// "required", "optional" or "unsupported".
struct PackageEnv {
  std::string client;
  std::string server;

  friend bool operator==(const PackageEnv&, const PackageEnv&) = default;
};

// A dependency edge of an installed version.
struct PackageDependency {
  std::string ProjectID;
  std::string VersionID;
  bool Required = false;

  friend bool operator==(const PackageDependency&, const PackageDependency&) = default;
};

// One installed artifact. Identified by its project ID, or by its path when
// it has none.
struct Package {
  // Title of the Modrinth project.
  std::string Name;
  project::Source Source = project::Source::Modrinth;
  // The address a "url" package is fetched from; empty for the others.
  std::string URL;
  std::string ProjectID;
  std::string VersionID;
  // Version number of the installed version.
  std::string Version;
  // Its Modrinth version type when it is not a release ("beta", "alpha");
  // empty for a release and in locks written before types were kept.
  std::string VersionType;
  // Modrinth project type: mod, plugin, shader, datapack or resourcepack.
  std::string Type;
  std::string Path;
  std::int64_t Size = 0;
  std::string SHA512;
  // Requested by the user rather than pulled in as a dependency.
  bool Direct = false;
  // The sides the pack it came from put it on; none when it never came from
  // a pack that said.
  std::optional<PackageEnv> Env;
  std::optional<PackageMetadata> Metadata;
  std::vector<PackageDependency> Dependencies;

  friend bool operator==(const Package&, const Package&) = default;
};

// The lock file "./lumvex.lock": what is installed.
struct Lock {
  std::int64_t Version = 0;
  std::vector<Package> Packages;

  // Puts each incoming package in place of the first package with the same
  // identity (keeping a direct flag set on either), or appends it.
  void MergePackages(std::vector<Package> incoming);
  // Brings the lock into the form it is saved in: packages and their
  // dependency edges sorted, version 0 made 1.
  void Normalize();

  // The first package of the project (from `source`, when given); none for
  // an empty project ID.
  const Package* Find(std::string_view projectID) const;
  const Package* Find(Source source, std::string_view projectID) const;
  // The package at `path`, a path in the form the lock holds its own in
  // (NormalPath).
  const Package* FindPath(std::string_view path) const;
  // The first "modrinth" package that `name` names (project_names.h), by
  // the slugs known for the lock's projects (`slugs`, by project ID).
  const Package* FindNamed(std::string_view name, const std::map<std::string, std::string>& slugs) const;
  // The package of the manifest entry `name`: for a local entry the "local"
  // or "url" package at its path, else the first "modrinth" package the entry
  // names.
  const Package* FindEntry(std::string_view name, const Dependency& entry,
                           const std::map<std::string, std::string>& slugs) const;
  // The packages whose required edges lead to the project, in lock order;
  // none for an empty project ID.
  std::vector<const Package*> Dependents(std::string_view projectID) const;

  friend bool operator==(const Lock&, const Lock&) = default;
};

inline constexpr std::string_view kLockPath = "./lumvex.lock";

// "./lumvex.lock" as read: the model, and the bytes it came from (none when
// there is no lock file).
struct LockFile {
  Lock lock;
  std::optional<std::string> text;
};

// Reads "./lumvex.lock"; a missing file gives version 1 and no packages.
Result<LockFile> ReadLockFile();
Result<Lock> LoadLock();

// Reads a lock from its TOML text; `origin` is the file name shown in errors.
Result<Lock> DecodeLock(std::string text, std::string origin);

// The lock's TOML text in the layout lumvex writes, in the lock's own order
// (saving normalizes it first).
Result<std::string> EncodeLock(const Lock& lock);

}  // namespace lumvex::project
