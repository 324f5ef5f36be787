#pragma once

#include <map>
#include <string>

#include "base/error.h"
#include "install/environment.h"
#include "install/plan.h"
#include "install/project_slugs.h"
#include "install/resolver.h"
#include "project/lock.h"

namespace lumvex::install {

// The choices a run that keeps the lock's versions can take without asking
// per package, by project ID: for each "modrinth" package `kept` holds at
// its version (not moving), that version's record, asked in bulk (a
// hundred a request), with its project as the lock and `slugs` know it
// (ID, title, kind, slug). The resolver takes one only while the manifest
// still accepts it (resolver::held); a version the service no longer has
// is left out, and asked for the usual way.
Result<std::map<std::string, FullProject>> lockedChoices(Environment& env, const project::Lock& lock,
                                                         const keptVersions& kept, const SlugMap& slugs);

}  // namespace lumvex::install
