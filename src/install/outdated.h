#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "modrinth/client.h"
#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::install {

// A "modrinth" package of the lock with a newer version that the rules
// would choose.
struct outdatedPackage {
  const project::Package* package;
  modrinth::Version newest;
  // No version suits the project any more (a Minecraft version or platform
  // the package has no version for): `newest` is empty.
  bool noVersion = false;
};

// The outdated packages of the lock, in title order. The newest version of
// every package is asked in bulk by the digest of its locked file, for the
// manifest's Minecraft version and the loader its kind needs
// (POST version_files/update, a hundred digests a request); only a package
// whose newest version the manifest refuses, or that has none there, costs
// a request of its own, for its version list; one with no version at all
// for the project's Minecraft version and platform is listed as such. The
// result points into `lock`.
Result<std::vector<outdatedPackage>> FindOutdated(std::stop_token stop, modrinth::Client& client,
                                                  const project::Manifest& manifest, const project::Lock& lock);

}  // namespace lumvex::install
