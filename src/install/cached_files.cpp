/*
 * Splits the planned downloads into cached and uncached ones in one pass, so that an offline run
 * fails with one error naming every missing file.
 */
#include "install/cached_files.h"

#include <fmt/format.h>

#include "base/quote.h"

namespace lumvex::install {

Result<void> MarkCached(const Environment& env, std::vector<PackagePlan>& plans) {
  std::vector<std::string> missing;
  for (PackagePlan& plan : plans) {
    // A file that only moves within the project has its bytes on disk, so it must not count as
    // missing.
    if (!plan.Download || !plan.MovedFrom.empty()) continue;
    plan.Cached = env.cache != nullptr && env.cache->Holds(plan.File.Hashes.Sha512);
    if (!plan.Cached) missing.push_back(PrintablePath(plan.Path));
  }
  if (!env.offline || missing.empty()) return {};
  return Fail(fmt::format("offline: {} {} not cached: {}; nothing was changed", missing.size(),
                          missing.size() == 1 ? "file is" : "files are", fmt::join(missing, ", ")));
}

}  // namespace lumvex::install
