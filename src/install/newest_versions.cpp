/*
 * Asks for each filter's digests one loader at a time, shrinking the list after each answer and
 * stopping early once it is empty.
 */
#include "install/newest_versions.h"

#include <algorithm>

namespace lumvex::install {

Result<std::map<std::string, modrinth::Version>> newestVersions(
    std::stop_token stop, modrinth::Client& client, const std::map<versionFilter, std::vector<std::string>>& sha512s,
    const std::string& minecraft) {
  std::map<std::string, modrinth::Version> newest;
  for (const auto& [asked, digests] : sha512s) {
    const auto& [loaders, versionTypes] = asked;
    std::vector<std::string> unanswered = digests;
    // An empty loader list still gets one round, asked with no loader.
    const std::size_t rounds = std::max<std::size_t>(loaders.size(), 1);
    for (std::size_t round = 0; round < rounds && !unanswered.empty(); ++round) {
      const std::vector<std::string> loader =
          loaders.empty() ? std::vector<std::string>{} : std::vector<std::string>{loaders[round]};
      LUMVEX_TRY_ASSIGN(auto answered,
                        client.GetLatestVersionsByHash(stop, unanswered, loader, {minecraft}, versionTypes));
      // Must come before the merge, which moves entries out of `answered`: digests looked up
      // afterwards would seem unanswered and be asked again.
      std::erase_if(unanswered, [&](const std::string& digest) { return answered.contains(digest); });
      newest.merge(answered);
    }
  }
  return newest;
}

}  // namespace lumvex::install
