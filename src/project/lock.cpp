/*
 * Converts the lock between TOML text and a Lock, and answers lookups over its packages. The
 * fieldsOf overloads tie members to TOML keys, and reading and writing a package share that one
 * list. Decoding parses the text, then takes each package through readPackage, checkPackage and
 * NormalPath, and the first failure ends the whole read. Lookups are linear scans that return
 * pointers into Packages, so a pointer is good only until that vector is changed or sorted.
 * EncodeLock neither sorts nor checks what it is given.
 */
#include "project/lock.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <tuple>

#include "base/ascii.h"
#include "base/files.h"
#include "base/quote.h"
#include "project/paths.h"
#include "project/project_names.h"
#include "project/toml_fields.h"
#include "project/toml_reader.h"
#include "project/toml_writer.h"

namespace lumvex::project {

using fields::Written;

namespace {

// The names of sources in the lock.
struct SourceNames {
  static std::string_view Name(Source source) { return SourceName(source); }
  static std::optional<Source> Named(std::string_view name) { return SourceNamed(name); }
  static std::string Refusal(std::string_view key, std::string_view name) {
    return fmt::format("{} {} is not \"modrinth\", \"local\" or \"url\"", key, quote(name));
  }
};

// lumvex writes "/" on every platform; a lock written elsewhere may hold "\".
std::string lockedPath(std::string_view path) { return WithForwardSlashes(path); }

}  // namespace

// The fieldsOf overloads stand in lumvex::project itself, because argument-dependent lookup on
// std::type_identity<PackageMetadata> searches that namespace but not an unnamed one nested in it.
constexpr auto fieldsOf(std::type_identity<PackageMetadata>) {
  return std::to_array({
      fields::text<&PackageMetadata::ID>("id"),
      fields::text<&PackageMetadata::ArtifactVersion>("artifact_version"),
      fields::text<&PackageMetadata::Platform>("platform"),
      fields::text<&PackageMetadata::InspectedSHA512>("inspected_sha512"),
      fields::textMap<&PackageMetadata::Requires>("requires"),
  });
}

constexpr auto fieldsOf(std::type_identity<PackageEnv>) {
  return std::to_array({
      fields::text<&PackageEnv::client>("client", Written::NotEmpty),
      fields::text<&PackageEnv::server>("server", Written::NotEmpty),
  });
}

constexpr auto fieldsOf(std::type_identity<PackageDependency>) {
  return std::to_array({
      fields::text<&PackageDependency::ProjectID>("project_id", Written::NotEmpty),
      fields::text<&PackageDependency::VersionID>("version_id", Written::NotEmpty),
      fields::boolean<&PackageDependency::Required>("required"),
  });
}

// Rules that join several fields, such as source with url, cannot be told from one entry of this
// list; checkPackage applies them once the record is complete.
constexpr auto fieldsOf(std::type_identity<Package>) {
  return std::to_array({
      fields::text<&Package::Name>("name"),
      fields::named<&Package::Source, SourceNames>("source"),
      fields::text<&Package::URL>("url", Written::NotEmpty),
      fields::text<&Package::ProjectID>("project_id", Written::NotEmpty),
      fields::text<&Package::VersionID>("version_id", Written::NotEmpty),
      fields::text<&Package::Version>("version"),
      fields::text<&Package::VersionType>("version_type", Written::NotEmpty),
      fields::text<&Package::Type>("type"),
      fields::convertedText<&Package::Path, lockedPath>("path"),
      fields::integer<&Package::Size>("size"),
      fields::text<&Package::SHA512>("sha512"),
      fields::boolean<&Package::Direct>("direct"),
      fields::table<&Package::Env>("env"),
      fields::table<&Package::Metadata>("metadata"),
      fields::tableArray<&Package::Dependencies>("dependencies", Written::NotEmpty),
  });
}

namespace {

// Given to a lock that has no version of its own: one made for a missing file, or one whose
// version is 0 when normalized.
constexpr std::int64_t kLockVersion = 1;
// SHA-512 gives 512 bits, and a hexadecimal digit holds 4, so 512 / 4 = 128 digits.
constexpr std::size_t kSHA512Digits = 128;
// The two limits span the whole type, so the range given for the lock's version turns no 64-bit
// integer away.
constexpr std::int64_t kMinInteger = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxInteger = std::numeric_limits<std::int64_t>::max();

// The existing package decides what counts. If it has a project ID, only that ID is compared, so a
// new version under another file name still matches. If it has none, the incoming one must have
// none either and the paths must be equal. Two packages with neither ID nor path do not match, so
// both are kept.
bool sameIdentity(const Package& existing, const Package& incoming) {
  if (!existing.ProjectID.empty()) return incoming.ProjectID == existing.ProjectID;
  return incoming.ProjectID.empty() && !existing.Path.empty() && incoming.Path == existing.Path;
}

// Packages without a project ID first, by path; then by project ID.
void normalize(Lock& lock) {
  for (Package& package : lock.Packages) {
    // Required is not part of the key, so edges that differ only in it keep the order they came
    // in; the stable sort makes that order repeatable.
    std::stable_sort(package.Dependencies.begin(), package.Dependencies.end(),
                     [](const PackageDependency& a, const PackageDependency& b) {
                       return std::tie(a.ProjectID, a.VersionID) < std::tie(b.ProjectID, b.VersionID);
                     });
  }
  // An empty string sorts before any other, which puts packages without an ID in front: ("",
  // "mods/b.jar") comes before ("AAA", "mods/a.jar").
  std::stable_sort(lock.Packages.begin(), lock.Packages.end(), [](const Package& a, const Package& b) {
    return std::tie(a.ProjectID, a.Path) < std::tie(b.ProjectID, b.Path);
  });
}

// The view points into `slugs` and must not outlive it. An unknown project gives an empty view
// instead of an error.
std::string_view slugOf(const std::map<std::string, std::string>& slugs, const Package& package) {
  const auto slug = slugs.find(package.ProjectID);
  return slug == slugs.end() ? std::string_view() : slug->second;
}

// A package refused, named, at its place in the file.
Error packageError(const TomlTableReader& reader, const std::string& name, std::string_view problem) {
  return reader.Source().ErrorAt(reader.Node(), fmt::format("package {}: {}", quote(name), problem));
}

// Reading can fail in two ways: an error that is passed on as it is, and a refusal text that comes
// back beside the record. The record is still there in the second case, so its name can go into
// the message.
Result<Package> readPackage(const TomlTableReader& reader) {
  LUMVEX_TRY_ASSIGN(fields::FieldsRead<Package> read, fields::ReadFields<Package>(reader));
  if (!read.refusal.empty()) return Fail(packageError(reader, read.record.Name, read.refusal));
  return std::move(read.record);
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
  // Equal truth values are the two bad cases: true and true is a "url" package without an address,
  // false and false is another package that has one.
  if ((package.Source == Source::Url) == package.URL.empty()) {
    return refuse(package.URL.empty() ? "a \"url\" package needs its url" : "only a \"url\" package has a url");
  }
  // Only a "local" package with an empty digest skips the check. A "local" package that states a
  // digest must state a well-formed one, and an empty digest fails for the other sources.
  const bool digestKnown = !(package.Source == Source::Local && package.SHA512.empty());
  if (digestKnown && !IsHexDigest(package.SHA512, kSHA512Digits)) {
    return refuse(fmt::format("sha512 is not {} hexadecimal digits", kSHA512Digits));
  }
  if (package.Env) {
    for (const std::string* side : {&package.Env->client, &package.Env->server}) {
      // An empty side passes, as it stands for a side that was not given.
      if (!side->empty() && *side != "required" && *side != "optional" && *side != "unsupported") {
        return refuse(fmt::format("env side {} is not \"required\", \"optional\" or \"unsupported\"", quote(*side)));
      }
    }
  }
  // The key is the cleaned path, so two spellings that clean to the same path collide. A failed
  // emplace leaves the map as it was, and `other` then points at the package read earlier, whose
  // name the message needs.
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
    // Done after the check, so that a refusal quotes the path before it is normalized. FindPath
    // and FindEntry compare paths by plain equality and rely on this form.
    read.Path = NormalPath(read.Path);
    lock.Packages.push_back(std::move(read));
  }
  return lock;
}

}  // namespace

// The search also covers packages appended earlier in the same call, so two incoming packages with
// one new identity end as a single package, the later one winning. A match keeps its position but
// is replaced whole, empty fields included. Only the direct flag is carried over, and it must be
// merged before the move overwrites the old value.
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

const Package* Lock::Find(std::string_view projectID) const {
  // Without this, an empty ID would match the first package that has no project ID.
  if (projectID.empty()) return nullptr;
  const auto match = std::ranges::find(Packages, projectID, &Package::ProjectID);
  return match == Packages.end() ? nullptr : &*match;
}

const Package* Lock::Find(Source source, std::string_view projectID) const {
  if (projectID.empty()) return nullptr;
  const auto match = std::ranges::find_if(
      Packages, [&](const Package& package) { return package.Source == source && package.ProjectID == projectID; });
  return match == Packages.end() ? nullptr : &*match;
}

const Package* Lock::FindPath(std::string_view path) const {
  const auto match = std::ranges::find(Packages, path, &Package::Path);
  return match == Packages.end() ? nullptr : &*match;
}

const Package* Lock::FindNamed(std::string_view name, const std::map<std::string, std::string>& slugs) const {
  const auto match = std::ranges::find_if(Packages, [&](const Package& package) {
    return package.Source == Source::Modrinth && NamesProject(name, package.ProjectID, slugOf(slugs, package));
  });
  return match == Packages.end() ? nullptr : &*match;
}

const Package* Lock::FindEntry(std::string_view name, const Dependency& entry,
                               const std::map<std::string, std::string>& slugs) const {
  const auto match = std::ranges::find_if(Packages, [&](const Package& package) {
    // Plain equality is enough because both sides are in NormalPath form: the lock's paths from
    // readLock, the entry's from the manifest's reader or SetDependency.
    if (entry.IsLocal()) return package.Source != Source::Modrinth && package.Path == entry.Path;
    return package.Source == Source::Modrinth &&
           EntryNamesProject(name, entry, package.ProjectID, slugOf(slugs, package));
  });
  return match == Packages.end() ? nullptr : &*match;
}

std::vector<const Package*> Lock::Dependents(std::string_view projectID) const {
  std::vector<const Package*> dependents;
  if (projectID.empty()) return dependents;
  for (const Package& package : Packages) {
    // Asking whether any edge fits lists a package once even when several of its edges lead to the
    // project. Only its own edges are looked at, so indirect dependents are not found.
    const bool needs = std::ranges::any_of(package.Dependencies, [&](const PackageDependency& edge) {
      return edge.Required && edge.ProjectID == projectID;
    });
    if (needs) dependents.push_back(&package);
  }
  return dependents;
}

// A version other than 0 is kept. Sorting moves packages about, so pointers obtained from the
// lookups before this call no longer point at the same packages.
void Lock::Normalize() {
  if (Version == 0) Version = kLockVersion;
  normalize(*this);
}

Result<LockFile> ReadLockFile() {
  const std::filesystem::path path(kLockPath);
  auto text = ReadTomlFile(path);
  // Only a missing file counts as an empty lock. This test has to come before the general one, or
  // a project without a lock would fail; other read errors are still reported.
  if (!text && text.error().IsNotExist()) return LockFile{Lock{.Version = kLockVersion, .Packages = {}}, std::nullopt};
  if (!text) return Fail(std::move(text).error());
  // The text is passed as a copy, because the original bytes are returned beside the decoded lock.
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

Result<std::string> EncodeLock(const Lock& lock) {
  TomlTable document;
  document.AddInteger("version", lock.Version);
  std::vector<TomlTable> packages;
  for (const Package& package : lock.Packages) packages.push_back(fields::WriteFields(package));
  document.AddTableArray("package", std::move(packages));
  return WriteToml(document);
}

}  // namespace lumvex::project
