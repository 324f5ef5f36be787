#include "install/outdated.h"

#include <algorithm>
#include <map>

#include "base/ascii.h"
#include "install/channel.h"
#include "install/compatibility.h"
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

// The loaders the service is asked for: code projects need one of the
// platform's loaders among a version's loaders; the other kinds are not
// asked by loader.
std::vector<std::string> loadersFor(const std::string& kind, const project::Manifest& manifest) {
  const project::Kind* known = project::FindKind(kind);
  if (known != nullptr && known->LoaderBound()) return PlatformLoaders(manifest.Project.Platform);
  return {};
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

// The version types a channel takes.
std::vector<std::string> typesOf(const std::string& channel) {
  const auto stability = static_cast<std::size_t>(stabilityOf(channel));
  return {std::begin(project::kChannels), std::begin(project::kChannels) + stability + 1};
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
Result<std::optional<outdatedPackage>> offerFromList(std::stop_token stop, modrinth::Client& client,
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
    return outdatedPackage{&package, std::move(fp.Version), offer::newer};
  }
  if (applicableInChannel(*listed, manifest, channel, fp, nullptr, SidesOfEnv(package.Env))) {
    return outdatedPackage{&package, std::move(fp.Version), offer::olderOnly};
  }
  // A package the service answered for but whose versions the manifest
  // refuses (its side, say) keeps its version.
  if (answered) return std::nullopt;
  return outdatedPackage{&package, {}, offer::noVersion};
}

}  // namespace

Result<std::vector<outdatedPackage>> FindOutdated(std::stop_token stop, modrinth::Client& client,
                                                  const project::Manifest& manifest, const project::Lock& lock) {
  // Digests by the loaders and the version types asked for them.
  using filter = std::pair<std::vector<std::string>, std::vector<std::string>>;
  std::map<filter, std::vector<std::string>> digests;
  for (const project::Package& package : lock.Packages) {
    if (package.Source != project::Source::Modrinth || package.SHA512.empty()) continue;
    const filter asked{loadersFor(package.Type, manifest), typesOf(packageChannel(manifest, package))};
    digests[asked].push_back(AsciiLower(package.SHA512));
  }
  std::map<std::string, modrinth::Version> newest;
  for (const auto& [asked, sha512s] : digests) {
    // A platform that runs other loaders' mods too (Quilt) takes a
    // project's versions for its own loader first: the next loader is
    // asked only for the files the one before had no version for.
    std::vector<std::string> unanswered = sha512s;
    const std::size_t rounds = std::max<std::size_t>(asked.first.size(), 1);
    for (std::size_t round = 0; round < rounds && !unanswered.empty(); ++round) {
      std::vector<std::string> loaders;
      if (!asked.first.empty()) loaders.push_back(asked.first[round]);
      LUMVEX_TRY_ASSIGN(auto answered, client.GetLatestVersionsByHash(stop, unanswered, loaders,
                                                                      {manifest.Project.Minecraft}, asked.second));
      std::erase_if(unanswered, [&](const std::string& digest) { return answered.contains(digest); });
      newest.merge(answered);
    }
  }

  std::vector<outdatedPackage> outdated;
  for (const project::Package& package : lock.Packages) {
    if (package.Source != project::Source::Modrinth || package.SHA512.empty()) continue;
    const auto found = newest.find(AsciiLower(package.SHA512));
    const bool answered = found != newest.end();
    if (answered && found->second.ID == package.VersionID) continue;
    if (answered && checkProject(manifest, projectOf(package, found->second), SidesOfEnv(package.Env)) &&
        jarmeta::CompareVersions(found->second.VersionNumber, package.Version) >= 0) {
      outdated.push_back({&package, found->second, offer::newer});
      continue;
    }
    LUMVEX_TRY_ASSIGN(std::optional<outdatedPackage> offered, offerFromList(stop, client, manifest, package, answered));
    if (offered) outdated.push_back(*std::move(offered));
  }
  std::ranges::stable_sort(outdated, {}, [](const outdatedPackage& o) { return o.package->Name; });
  return outdated;
}

}  // namespace lumvex::install
