#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "install/compatibility.h"
#include "install/plan.h"
#include "project/manifest.h"

namespace lumvex::install {

// How far a version type is from a release: "release" 0, "beta" 1, "alpha"
// 2. A type the service does not name counts as a release. The same for a
// channel's name.
int StabilityOf(std::string_view versionType);

// The channel that holds for a project: its entry's, else the manifest's;
// empty when neither says.
std::string channelOf(const project::Manifest& manifest, const std::string& entryChannel);

// A channel given on the command line for one run: it holds for every
// project, over the manifest's and its entries'.
void SetChannel(project::Manifest& manifest, const std::string& channel);

// The versions of the list of a type at least as stable as `stability`, in
// the list's order.
std::vector<modrinth::Version> versionsWithin(const std::vector<modrinth::Version>& versions, int stability);

// The version types a channel takes, most stable first, as the service's
// filters name them; none (every type) without a channel.
std::vector<std::string> versionTypesWithin(const std::string& channel);

// applicableVersion among the versions of the channel; without one there,
// among those of the next less stable type, and so on, telling `notice`
// which version of which type was taken. Without a channel, the rules'
// choice over the whole list. `packed` as for checkProject.
Result<void> applicableInChannel(const std::vector<modrinth::Version>& versions, const project::Manifest& manifest,
                                 const std::string& channel, FullProject& fp,
                                 const std::function<void(const std::string&)>& notice, Side packed = Side::None);

}  // namespace lumvex::install
