/*
 * Sorts requested projects so that those requiring others come first. orderRequestedProjects drops
 * repeats, picks each project's version and turns its required dependencies into edges, which
 * orderByRequirements then walks. Edges are positions in the list without repeats, so the ID list
 * and the edge lists must keep the same length and order.
 */
#include "install/order.h"

#include <algorithm>
#include <map>

#include "install/compatibility.h"
#include "install/resolver.h"

namespace lumvex::install {

// Each pass places the projects whose count is zero and lowers the counts of those they require.
// For A, B, C where B requires A, the first pass skips A, places B and C, and the second places A,
// giving B, C, A. Every target must be a valid position in `ids`.
std::vector<std::string> orderByRequirements(const std::vector<std::string>& ids,
                                             const std::vector<std::vector<std::size_t>>& requirements) {
  // The count of an ID: how many requested projects require it.
  std::vector<std::size_t> count(ids.size(), 0);
  for (const auto& edges : requirements) {
    for (std::size_t target : edges) ++count[target];
  }
  std::vector<std::string> ordered;
  std::vector<bool> placed(ids.size(), false);
  while (ordered.size() < ids.size()) {
    bool placedAny = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (placed[i] || count[i] != 0) continue;
      ordered.push_back(ids[i]);
      placed[i] = true;
      placedAny = true;
      for (std::size_t target : requirements[i]) --count[target];
    }
    // A pass that places nothing means the rest require each other in a circle or are required
    // from one. Without this exit the outer loop would never end.
    if (!placedAny) {
      for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!placed[i]) ordered.push_back(ids[i]);
      }
      break;
    }
  }
  return ordered;
}

Result<std::vector<std::string>> orderRequestedProjects(std::stop_token stop, modrinth::Client& client,
                                                        const project::Manifest& manifest,
                                                        const std::vector<std::string>& projectIDs) {
  std::vector<std::string> ids;
  for (const std::string& id : projectIDs) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  std::map<std::string, std::size_t> position;
  for (std::size_t i = 0; i < ids.size(); ++i) position[ids[i]] = i;

  const modrinth::GetVersionsReq filter = versionsFilter(manifest);
  for (const std::string& id : ids) {
    client.GetAhead(stop, id);
    client.GetVersionsAhead(stop, id, filter);
  }
  std::vector<std::vector<std::size_t>> requirements(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    FullProject fp;
    LUMVEX_TRY_ASSIGN(fp.Project, fetchProject(stop, client, manifest, ids[i]));
    LUMVEX_TRY_ASSIGN(std::vector<modrinth::Version> versions, client.GetVersions(stop, ids[i], filter));
    // This call fills in fp.Version, whose dependencies are read next. A project with no
    // applicable version therefore fails the ordering itself.
    LUMVEX_TRY(applicableVersion(versions, manifest, fp));
    for (const modrinth::VersionDependency& dependency : fp.Version.Dependencies) {
      if (!isRequiredDependency(dependency)) continue;
      LUMVEX_TRY_ASSIGN(std::string identity, dependencyIdentity(stop, client, dependency));
      const auto target = position.find(identity);
      // A dependency that was not requested has no position here, so it adds no edge and does not
      // appear in the result.
      if (target == position.end()) continue;
      auto& edges = requirements[i];
      if (std::find(edges.begin(), edges.end(), target->second) == edges.end()) edges.push_back(target->second);
    }
  }
  return orderByRequirements(ids, requirements);
}

}  // namespace lumvex::install
