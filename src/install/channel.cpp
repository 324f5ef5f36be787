/*
 * Ranks channel names and version types on one scale, 0 to 2, and uses the rank to filter version
 * lists and to widen a search that finds nothing. Whether a version fits the project is left to
 * applicableVersion, which is called again with a wider list after each refusal.
 */
#include "install/channel.h"

#include <fmt/format.h>

#include "base/quote.h"
#include "install/compatibility.h"

namespace lumvex::install {

int StabilityOf(std::string_view versionType) {
  if (versionType == "alpha") return 2;
  if (versionType == "beta") return 1;
  return 0;
}

std::string channelOf(const project::Manifest& manifest, const std::string& entryChannel) {
  return entryChannel.empty() ? manifest.Project.Channel : entryChannel;
}

void SetChannel(project::Manifest& manifest, const std::string& channel) {
  manifest.Project.Channel = channel;
  if (!manifest.Dependencies) return;
  // A cleared entry makes channelOf fall back to the channel just set.
  for (auto& [name, entry] : *manifest.Dependencies) entry.Channel.clear();
}

std::vector<modrinth::Version> versionsWithin(const std::vector<modrinth::Version>& versions, int stability) {
  std::vector<modrinth::Version> within;
  for (const modrinth::Version& version : versions) {
    if (StabilityOf(version.VersionType) <= stability) within.push_back(version);
  }
  return within;
}

std::vector<std::string> versionTypesWithin(const std::string& channel) {
  if (channel.empty()) return {};
  const auto stability = static_cast<std::size_t>(StabilityOf(channel));
  // Relies on kChannels running from most to least stable: beta has rank 1, so the first two names
  // are taken.
  return {std::begin(project::kChannels), std::begin(project::kChannels) + stability + 1};
}

Result<void> applicableInChannel(const std::vector<modrinth::Version>& versions, const project::Manifest& manifest,
                                 const std::string& channel, FullProject& fp,
                                 const std::function<void(const std::string&)>& notice, Side packed) {
  if (channel.empty()) return applicableVersion(versions, manifest, fp, packed);
  const int wanted = StabilityOf(channel);
  // For beta, the first pass tries ranks 0 and 1 and the second the whole list; for alpha, the
  // first pass is already the last. The pass over every type returns either way, which ends the
  // loop.
  for (int stability = wanted;; ++stability) {
    // Past the alpha channel every type is taken, and the rules' failure
    // over the whole list is the one to report.
    const bool everyType = stability >= StabilityOf("alpha");
    Result<void> chosen =
        applicableVersion(everyType ? versions : versionsWithin(versions, stability), manifest, fp, packed);
    if (!chosen) {
      if (everyType) return chosen;
      continue;
    }
    // A version more stable than the channel asked for is an ordinary choice and gives no notice.
    if (StabilityOf(fp.Version.VersionType) > wanted && notice) {
      notice(fmt::format("{} has no {} for Minecraft {} on {}; taking {}, a {}.", Printable(fp.Project.Title), channel,
                         Printable(manifest.Project.Minecraft),
                         Printable(NormalizedPlatform(manifest.Project.Platform)), Printable(fp.Version.VersionNumber),
                         Printable(fp.Version.VersionType)));
    }
    return {};
  }
}

}  // namespace lumvex::install
