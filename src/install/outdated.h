#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "modrinth/client.h"
#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::install {

// What the rules offer a "modrinth" package of the lock in place of its
// version.
enum class Offer {
  newer,      // `newest`, a newer version
  olderOnly,  // the installed version no longer suits the project (a Minecraft
              // version or platform changed by hand, say) and `newest`, the
              // version that does, is older: no update
  noVersion,  // no version suits the project any more; `newest` is empty
};

struct OutdatedPackage {
  const project::Package* package;
  modrinth::Version newest;
  Offer kind = Offer::newer;
};

// The outdated packages of the lock, in title order. The newest version of
// every package is asked in bulk by the digest of its locked file, for the
// manifest's Minecraft version, the loader its kind needs and the version
// types of its channel, or without one those at least as stable as the
// installed version (POST version_files/update, a hundred digests a
// request); only a package whose newest version the manifest refuses, that
// is older than the installed one, or that has none there, costs a request
// of its own, for its version list. No version older than the installed
// one is offered as an update. The result points into `lock`.
Result<std::vector<OutdatedPackage>> FindOutdated(std::stop_token stop, modrinth::Client& client,
                                                  const project::Manifest& manifest, const project::Lock& lock);

}  // namespace lumvex::install
