#pragma once

#include "base/error.h"
#include "project/install_record.h"
#include "project/lock.h"
#include "project/paths.h"

namespace lumvex::project {

// Checks, before a command acts on any of them, the install directories of
// [paths] and every path the lock and the install record name
// (path_rule.h): one hostile path refuses the whole project. The paths are
// left in their cleaned form, the form the rule judged.
Result<void> CheckRecordedPaths(const Paths& paths, Lock& lock, InstallRecord& record);

}  // namespace lumvex::project
