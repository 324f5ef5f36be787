#pragma once

#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "install/environment.h"
#include "install/plan.h"
#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::install {

// Installs the given Modrinth projects together with everything the
// manifest lists and all their required dependencies: resolves, shows the
// plan, and on confirmation applies it as one transaction. Declining the
// plan is no error; a dry run shows the plan and changes nothing.
Result<void> HandleProject(Environment& env, const std::vector<std::string>& projectIDs, bool dryRun = false);

}  // namespace lumvex::install
