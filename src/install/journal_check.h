#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "base/error.h"
#include "install/journal.h"

namespace lumvex::install {

// A journal is read from the project directory, which may come from anyone:
// before recovery acts on any step, every step must be one this program
// writes. Every target obeys the project's path rule (project/path_rule.h)
// and is no directory; a project file's target is lumvex.toml, lumvex.lock
// or a file of the install record's folder; a staged source is a
// ".lumvex-download-*" file (".lumvex-metadata-*" for a project file) and a
// backup a ".lumvex-backup-*" name, each beside its target; a removal names
// a file whose digest the lock or the install record, as they are now or as
// the run's backups of them hold them, gives for that path; and a directory
// the run created lies inside the project. The result has the paths in
// their cleaned form; a refusal names `origin`.
Result<Journal> CheckJournal(Journal journal, std::string_view origin);

// The digests the lock and the install record give each path (cleaned) of a
// checked journal: as they are now, as the run's backups of them hold them,
// and as its new versions of them do.
using RecordedDigests = std::map<std::string, std::set<std::string>>;
RecordedDigests KnownDigests(const Journal& journal);

// Whether `file` has one of the digests `digests` give for `target`.
Result<bool> RecordedFor(const RecordedDigests& digests, const std::string& target, const std::string& file);

}  // namespace lumvex::install
