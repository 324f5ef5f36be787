#pragma once

#include <map>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "install/plan.h"
#include "install/resolver.h"
#include "modrinth/client.h"
#include "project/manifest.h"

namespace lumvex::install {

// A project the run wants directly, in the order the walk meets it.
struct wantedProject {
  // Project ID.
  std::string projectID;
  // The manifest's version constraint; empty or "*" for any version.
  std::string constraint;
  // The manifest entry's name, or the project's slug when the user named
  // a project that is not in the manifest yet.
  std::string entry;
  bool inManifest = false;
  // The entry's channel; empty: the manifest's.
  std::string channel;
};

// What a search found: the chosen versions by project ID, or, when no
// choice satisfies every requirement, why not in the user's terms.
struct solution {
  bool found = false;
  std::map<std::string, FullProject> chosen;
  // One sentence a line, the last one ending with what the user can do.
  std::vector<std::string> explanation;
  // The IDs of the projects the explanation names.
  std::set<std::string> named;
};

// Chooses a version for every wanted project and every project the chosen
// versions require, so that every pin of the manifest and of a dependency
// holds and no two chosen versions are declared incompatible. Projects are
// decided in the order the walk meets them, each at the first candidate
// (the kept version, then the service's order) that still allows a
// solution: a dead end is learned as a set of choices that cannot go
// together, and the search jumps back to the latest choice of that set
// rather than retrying everything decided since. A project's records are
// fetched when the search first needs them.
Result<solution> solve(std::stop_token stop, const project::Manifest& manifest, modrinth::Client& client,
                       const keptVersions& kept, const std::vector<wantedProject>& wanted);

// Whether two versions in this set are declared incompatible by one of them.
bool holdsIncompatibleVersions(const std::map<std::string, FullProject>& chosen);

}  // namespace lumvex::install
