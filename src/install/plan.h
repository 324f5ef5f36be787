#pragma once

#include <string>

#include "modrinth/records.h"
#include "project/source.h"

namespace lumvex::install {

// One chosen project version of an install run.
struct FullProject {
  modrinth::DetailedProject Project;
  modrinth::Version Version;
  // True while the project has only been reached as a dependency.
  bool IsDependency = false;
};

// One planned install: the file chosen for a project, where it goes, and
// whether it must be fetched or the file already there is reused; a file to
// fetch that the download cache holds is copied from there. A plan of
// another source than Modrinth names its file in `File` and its title and
// kind in `Project.Project`, and has no version.
struct PackagePlan {
  project::Source Source = project::Source::Modrinth;
  FullProject Project;
  modrinth::VersionFiles File;
  std::string Path;
  bool Download = false;
  bool Cached = false;
  // A file to fetch that the project holds with these bytes at another path
  // (the lock's, a package switched on or off) is moved from there.
  std::string MovedFrom;
};

}  // namespace lumvex::install
