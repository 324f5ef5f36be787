#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "project/paths.h"

namespace lumvex::project {

// The one rule for a path that comes from a file (the lock, the install
// record, the journal, [paths], a pack, export's arguments): such files may
// come from anyone, so their paths are input, never instructions.
//
// A path is accepted when, with "/" and "\" both read as separators, it is
// relative (no leading separator, no drive), holds no ".." element and no
// NUL byte, names something below the project directory (the working
// directory) and not the project folder itself, lies outside ".git",
// ".lumvex", lumvex.toml, lumvex.lock and any other top-level ".lumvex*"
// name, and reaches its target through no symbolic link that leads out of
// the project or into one of those. The result is the cleaned path with "/".
// A refusal reads "unsafe path <path> in <origin>: <why>".
Result<std::string> CheckProjectPath(std::string_view path, std::string_view origin);

// The rule without its look at the file system, for paths checked before
// the folder they will be written in is known (a pack being read).
Result<std::string> CheckPathSpelling(std::string_view path, std::string_view origin);

// Whether the last element of a path is a name lumvex gives its own
// temporary files (".lumvex-download-*", ".lumvex-backup-*", ...).
bool IsTemporaryFileName(std::string_view path);

// A file lumvex puts in place: the rule above, a name that is no temporary
// file's, and no directory there, since what lumvex replaces or removes is
// moved aside whole.
Result<std::string> CheckTargetPath(std::string_view path, std::string_view origin);

// A file lumvex installs and records (a lock package, an install record
// entry): a target that lies in one of the install directories of `paths`.
Result<std::string> CheckInstalledPath(std::string_view path, std::string_view origin, const Paths& paths);

// An install directory of [paths] for a command that writes into it: it
// obeys the rule, or is the project folder itself ("."). The cleaned path.
Result<std::string> CheckInstallDirectory(std::string_view dir);
Result<void> CheckInstallDirectories(const Paths& paths);

}  // namespace lumvex::project
