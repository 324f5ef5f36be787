#pragma once

#include <string>
#include <vector>

#include "install/digests_ahead.h"
#include "install/plan.h"
#include "project/install_record.h"
#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::install {

// A file of the previous lock that the new lock no longer has there.
struct plannedRemoval {
  std::string title;
  std::string version;
  std::string path;
  // The old file of a package the plan updates or moves: the update or the
  // move names it.
  bool replaced = false;
};

// A package of the previous lock that the plans hold at another version.
struct plannedUpdate {
  std::string title;
  std::string from;
  std::string to;
  // `to` is older than `from` (jarmeta::CompareVersions): a move the project
  // needs, after its Minecraft version or platform changed, say.
  bool older = false;
};

struct RemovalPlan {
  // Files lumvex installed and nobody changed since: they go.
  std::vector<plannedRemoval> removes;
  // Files that changed since lumvex installed them: they stay.
  std::vector<std::string> changed;
  // In plan order, downgrades among them.
  std::vector<plannedUpdate> updates;
  // Files at the plans' targets that lumvex did not install and that the
  // run replaces, each kept under its KeptName (foreign_files.h).
  std::vector<std::string> foreign;
};

// What the new plans change of what lumvex installed: the packages of
// `previous` they hold at another version or move, and the files that go:
// those of "modrinth" and "url" packages of `previous`, then those of the
// machine's record, each one whose path no plan installs or reuses, that no
// package carried over (carriedOver) names, that lies
// in one of the manifest's install directories, and whose bytes still have
// the digest recorded for it. Missing files are left out; files with other
// bytes are listed as changed. The digests come from `digests`.
RemovalPlan planRemovals(const project::Manifest& manifest, const project::Lock& previous,
                         const project::InstallRecord& record, const std::vector<PackagePlan>& plans,
                         digestsAhead& digests);

}  // namespace lumvex::install
