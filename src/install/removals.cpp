#include "install/removals.h"

#include <filesystem>
#include <set>

#include "downloader/sha512.h"
#include "project/paths.h"

namespace lumvex::install {

removalPlan planRemovals(const project::Manifest& manifest, const project::Lock& previous,
                         const std::vector<packagePlan>& plans) {
  // Paths no removal may touch: those of this run and the user's own.
  std::set<std::string> kept;
  for (const packagePlan& plan : plans) kept.insert(project::CleanPath(plan.Path));
  for (const project::Package& package : previous.Packages) {
    if (package.Source == "local") kept.insert(project::CleanPath(package.Path));
  }
  std::set<std::string> installDirectories;
  for (const std::string& dir : manifest.GetPath().Directories()) installDirectories.insert(project::CleanPath(dir));

  removalPlan removals;
  for (const project::Package& package : previous.Packages) {
    const std::string path = project::CleanPath(package.Path);
    if (package.Source != "modrinth" || !kept.insert(path).second) continue;
    const std::filesystem::path location(path);
    if (!installDirectories.contains(project::CleanPath(location.parent_path().string()))) continue;
    auto matches = downloader::MatchesSHA512(path, package.SHA512);
    if (!matches && matches.error().IsNotExist()) continue;
    if (matches && *matches) {
      removals.removes.push_back({package.Name, package.Version, path});
    } else {
      removals.changed.push_back(path);
    }
  }
  return removals;
}

}  // namespace lumvex::install
