#include "install/outdated.h"

#include <algorithm>
#include <map>

#include "base/ascii.h"
#include "install/channel.h"
#include "install/compatibility.h"
#include "install/resolver.h"

namespace lumvex::install {
namespace {

constexpr long long kNotFound = 404;

// The loaders the service is asked for: code projects need one of the
// platform's loaders among a version's loaders; the other kinds are not
// asked by loader.
std::vector<std::string> loadersFor(const std::string& kind, const project::Manifest& manifest) {
  if (kind == "mod" || kind == "plugin") return PlatformLoaders(manifest.Project.Platform);
  return {};
}

// The channel of a package: that of the manifest entry naming its project
// by ID, else the manifest's.
std::string packageChannel(const project::Manifest& manifest, const project::Package& package) {
  if (manifest.Dependencies) {
    for (const auto& [name, entry] : *manifest.Dependencies) {
      if (entry.ProjectID == package.ProjectID) return channelOf(manifest, entry.Channel);
    }
  }
  return channelOf(manifest, "");
}

// The version types a channel takes; none (every type) without one.
std::vector<std::string> typesOf(const std::string& channel) {
  if (channel.empty()) return {};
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

// The version the rules choose for a package whose newest version the
// manifest refuses: the first one of its list that it accepts, if any.
Result<std::optional<modrinth::Version>> chosenVersion(std::stop_token stop, modrinth::Client& client,
                                                       const project::Manifest& manifest,
                                                       const project::Package& package) {
  LUMVEX_TRY_ASSIGN(const std::vector<modrinth::Version> versions,
                    client.GetVersions(std::move(stop), package.ProjectID, versionsFilter(manifest)));
  FullProject fp = projectOf(package, {});
  if (!applicableInChannel(versions, manifest, packageChannel(manifest, package), fp, nullptr,
                           SidesOfEnv(package.Env))) {
    return std::nullopt;
  }
  return fp.Version;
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
    if (found != newest.end() && found->second.ID == package.VersionID) continue;
    std::optional<modrinth::Version> chosen;
    if (found != newest.end() && checkProject(manifest, projectOf(package, found->second), SidesOfEnv(package.Env))) {
      chosen = found->second;
    } else {
      // No answer (after a change of the Minecraft version or platform by
      // hand, say) or one the manifest refuses: the rules' choice from the
      // package's own list, a project gone from the service having none.
      auto listed = chosenVersion(stop, client, manifest, package);
      if (!listed && listed.error().HttpStatus() != kNotFound) return Fail(std::move(listed).error());
      if (listed) chosen = *std::move(listed);
    }
    if (!chosen) {
      if (found == newest.end()) outdated.push_back({&package, {}, true});
    } else if (chosen->ID != package.VersionID) {
      outdated.push_back({&package, std::move(*chosen)});
    }
  }
  std::ranges::stable_sort(outdated, {}, [](const outdatedPackage& o) { return o.package->Name; });
  return outdated;
}

}  // namespace lumvex::install
