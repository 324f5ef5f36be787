#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "install/digests_ahead.h"
#include "install/plan.h"
#include "project/install_record.h"
#include "project/lock.h"

namespace lumvex::install {

// A file lumvex did not install is never replaced without a word: it is
// named in the plan, confirmed (the default is no; --yes refuses without
// --force) and kept under this name, which lumvex never deletes:
// "<path>.lumvex-old", or "<path>.lumvex-old-2", "-3"... when that is taken.
Result<std::string> KeptName(const std::string& path);

// Moves `backup`, the previous file at `target`, to the target's KeptName;
// the name it took.
Result<std::string> KeepReplaced(const std::string& backup, const std::string& target);

// The plans' targets that hold a file with other bytes than the plan's and
// that neither `lock` nor `record` gives to lumvex with those bytes'
// digest: what the user put there, or what they changed since.
Result<std::vector<std::string>> FindForeignFiles(const std::vector<PackagePlan>& plans, const project::Lock& lock,
                                                  const project::InstallRecord& record, digestsAhead& digests);

}  // namespace lumvex::install
