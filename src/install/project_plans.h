#pragma once

#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "install/digests_ahead.h"
#include "install/environment.h"
#include "install/plan.h"
#include "install/resolver.h"
#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::install {

// The projects named and, after them, the projects their versions (those
// the rules choose in `channel`) name as optional dependencies.
Result<std::vector<std::string>> withOptionalDependencies(Environment& env, const project::Manifest& manifest,
                                                          const std::vector<std::string>& named,
                                                          const std::string& channel);

// The projects of a run in plan order (by title): the manifest's pinned
// entries, then `projectIDs` in dependency order, then its other remote
// entries, each with its required dependencies; projects reached without a
// pin keep the versions `kept` holds while the manifest accepts them, taken
// from `held` (lockedChoices) without asking where it has them;
// `projectIDs` are chosen in `channel` when it is not empty.
Result<std::vector<FullProject>> resolveProjects(Environment& env, const project::Manifest& manifest,
                                                 const std::vector<std::string>& projectIDs, const keptVersions& kept,
                                                 const std::map<std::string, FullProject>& held,
                                                 const std::string& channel = "");

// One plan per project, in the projects' order: the file (the one the lock
// holds for a project kept at its locked version, else the one the rules
// choose), its target path (packagePath: where `lock` holds the project,
// switched on or off as its manifest entry says) and whether the file
// already there, checked through `digests`, is reused, or the locked file
// moves there.
Result<std::vector<PackagePlan>> buildPlans(Environment& env, const project::Manifest& manifest,
                                            const project::Lock& lock, const std::vector<FullProject>& projects,
                                            const keptVersions& kept, digestsAhead& digests);

}  // namespace lumvex::install
