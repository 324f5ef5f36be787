#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "install/apply.h"
#include "modrinth/client.h"

namespace lumvex::install {

// One thing a check of the project found.
struct Finding {
  // A problem makes the project unhealthy; a note does not.
  bool problem = true;
  // What kind of finding it is, one word: "missing", "changed", "not-a-file",
  // "not-locked", "not-in-manifest", "duplicate", "stale", "unfinished-run",
  // "untrusted-journal" (a journal recovery refuses to act on), "leftover",
  // "not-for-project" (locked versions for another Minecraft version or
  // platform), "not-checked" (what the service could not be asked),
  // "backup", "untracked", or one of what the jars declare (see jarFinding).
  std::string kind;
  std::string path;  // the file it is about; empty for an entry or the run
  std::string message;
  // Whether `doctor --fix` repairs it.
  bool fixable = false;
};

struct Examination {
  std::size_t packages = 0;  // packages of the lock checked
  std::vector<Finding> findings;

  bool Healthy() const;
};

// Checks the project as loaded: every package's file present, a regular file
// with its digest; every manifest entry locked and every direct package in
// the manifest; no project twice in the lock or the record; files lumvex
// installed that the lock no longer holds; an unfinished run, temporary
// files and backups left behind; files of the install directories no
// package accounts for (notes); what the jars of the mods and plugins
// folders declare, as install checks it; locked versions that are not for
// the manifest's Minecraft version or platform. Asks the service for those
// versions in bulk and for the slugs that manifest entries are named by,
// when the record does not know them, and asks nobody without a client.
Result<Examination> ExamineProject(std::stop_token stop, modrinth::Client* client, const LoadedProject& loaded);

}  // namespace lumvex::install
