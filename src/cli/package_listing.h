#pragma once

#include <map>
#include <string>

#include "project/lock.h"

namespace lumvex::cli {

// The lock's packages in title order, one row each: title, version, type,
// path, then "direct" and/or the titles of the packages that require it
// through the lock's edges; under a "Packages (N)" heading, in the plan's
// columns. A package whose file declares a mod ID other than its slug has
// that ID after its title, from `modIDs` (by the package's path).
std::string PackageTable(const project::Lock& lock, const std::map<std::string, std::string>& modIDs = {});

// The dependency tree of the lock: the direct packages in title order as
// roots, each required dependency indented below its dependent; a package
// met again is marked "(*)" instead of repeated, and an edge to a project
// the lock does not hold names the project.
std::string PackageTree(const project::Lock& lock);

// One JSON document: {"packages": [...]} with every field of each package
// and the titles of the packages requiring it.
std::string PackageJson(const project::Lock& lock);

}  // namespace lumvex::cli
