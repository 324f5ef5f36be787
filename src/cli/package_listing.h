#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "project/lock.h"

namespace lumvex::cli {

// A version number as the listings show it: escaped, with its version type
// after it when that is not a release ("1.1.0-beta.1 (beta)").
std::string ShownVersion(const std::string& number, const std::string& versionType);

// A package's version type in the JSON documents: "release", "beta" or
// "alpha" for a Modrinth package (a lock that keeps no type holds a
// release), empty for a local or "url" package, which has none.
std::string JsonVersionType(const project::Package& package);

// The mod IDs that packages' files declare, by the package's path.
using ModIDs = std::map<std::string, std::string>;

// The lock's packages in title order, one row each: title, version (and
// its type when not a release), type,
// path, then "direct" and/or the titles of the packages that require it
// through the lock's edges; under a "Packages (N)" heading, in the plan's
// columns. A package whose file declares a mod ID other than its slug has
// that ID after its title, from `modIDs` (by the package's path).
std::string PackageTable(const project::Lock& lock, const ModIDs& modIDs = {});

// The table for a terminal `columns` wide: a header row, and no line wider
// than the terminal. Where a line would be, the packages that require one
// are shortened to the first and "+N" for the others, then columns are left
// out from the right, and last every line is cut.
std::string FittedPackageTable(const project::Lock& lock, std::size_t columns, const ModIDs& modIDs = {});

// The dependency tree of the lock: the direct packages in title order as
// roots, each required dependency indented below its dependent; a package
// met again is marked "(*)" instead of repeated, and an edge to a project
// the lock does not hold names the project.
std::string PackageTree(const project::Lock& lock);

// One JSON document: {"packages": [...]} with every field of each package
// and the titles of the packages requiring it.
std::string PackageJson(const project::Lock& lock);

}  // namespace lumvex::cli
