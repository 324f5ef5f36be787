#include "install/outdated.h"

#include <algorithm>
#include <map>

#include "base/ascii.h"
#include "install/channel.h"
#include "install/compatibility.h"
#include "install/newest_versions.h"
#include "install/resolver.h"
#include "jarmeta/version_range.h"
#include "project/kinds.h"

namespace lumvex::install {
namespace {

constexpr long long kNotFound = 404;

// The lock's record of a package's version, as the rules for a package that
// moves read it.
lockedChoice lockedOf(const project::Package& package) {
  return {.versionID = package.VersionID,
          .sha512 = package.SHA512,
          .moves = true,
          .versionNumber = package.Version,
          .versionType = package.VersionType};
}

// The channel that holds for a package: that of the manifest entry naming
// its project by ID, else the manifest's, else the type of the version
// installed (never a less stable one).
std::string packageChannel(const project::Manifest& manifest, const project::Package& package) {
  std::string channel = channelOf(manifest, "");
  if (manifest.Dependencies) {
    for (const auto& [name, entry] : *manifest.Dependencies) {
      if (entry.ProjectID != package.ProjectID) continue;
      channel = channelOf(manifest, entry.Channel);
      break;
    }
  }
  return channel.empty() ? installedType(lockedOf(package), {}) : channel;
}

// The lock's record of a package as the rules see the project.
FullProject projectOf(const project::Package& package, modrinth::Version version) {
  FullProject fp;
  fp.Project.ID = package.ProjectID;
  fp.Project.Title = package.Name;
  fp.Project.ProjectType = package.Type;
  fp.Version = std::move(version);
  return fp;
}

// What the rules offer a package whose newest version the bulk check did
// not give or the manifest refuses, or that is older than the installed
// one, from the package's own list: none when the installed version is
// still their choice; nullopt for a project gone from the service.
Result<std::optional<OutdatedPackage>> offerFromList(std::stop_token stop, modrinth::Client& client,
                                                     const project::Manifest& manifest, const project::Package& package,
                                                     bool answered) {
  auto listed = client.GetVersions(std::move(stop), package.ProjectID, versionsFilter(manifest));
  if (!listed && listed.error().HttpStatus() == kNotFound) return std::nullopt;
  if (!listed) return Fail(std::move(listed).error());
  const std::string channel = packageChannel(manifest, package);
  FullProject fp = projectOf(package, {});
  if (applicableInChannel(notOlderThan(*listed, lockedOf(package)), manifest, channel, fp, nullptr,
                          SidesOfEnv(package.Env))) {
    if (fp.Version.ID == package.VersionID) return std::nullopt;
    return OutdatedPackage{&package, std::move(fp.Version), Offer::newer};
  }
  if (applicableInChannel(*listed, manifest, channel, fp, nullptr, SidesOfEnv(package.Env))) {
    return OutdatedPackage{&package, std::move(fp.Version), Offer::olderOnly};
  }
  // A package the service answered for but whose versions the manifest
  // refuses (its side, say) keeps its version.
  if (answered) return std::nullopt;
  return OutdatedPackage{&package, {}, Offer::noVersion};
}

}  // namespace

Result<std::vector<OutdatedPackage>> FindOutdated(std::stop_token stop, modrinth::Client& client,
                                                  const project::Manifest& manifest, const project::Lock& lock) {
  std::map<versionFilter, std::vector<std::string>> digests;
  for (const project::Package& package : lock.Packages) {
    if (package.Source != project::Source::Modrinth || package.SHA512.empty()) continue;
    const versionFilter asked{loadersOfKind(package.Type, manifest.Project.Platform),
                              versionTypesWithin(packageChannel(manifest, package))};
    digests[asked].push_back(AsciiLower(package.SHA512));
  }
  LUMVEX_TRY_ASSIGN(const auto newest, newestVersions(stop, client, digests, manifest.Project.Minecraft));

  std::vector<OutdatedPackage> outdated;
  for (const project::Package& package : lock.Packages) {
    if (package.Source != project::Source::Modrinth || package.SHA512.empty()) continue;
    const auto found = newest.find(AsciiLower(package.SHA512));
    const bool answered = found != newest.end();
    if (answered && found->second.ID == package.VersionID) continue;
    if (answered && checkProject(manifest, projectOf(package, found->second), SidesOfEnv(package.Env)) &&
        jarmeta::CompareVersions(found->second.VersionNumber, package.Version) >= 0) {
      outdated.push_back({&package, found->second, Offer::newer});
      continue;
    }
    LUMVEX_TRY_ASSIGN(std::optional<OutdatedPackage> offered, offerFromList(stop, client, manifest, package, answered));
    if (offered) outdated.push_back(*std::move(offered));
  }
  std::ranges::stable_sort(outdated, {}, [](const OutdatedPackage& o) { return o.package->Name; });
  return outdated;
}

}  // namespace lumvex::install
