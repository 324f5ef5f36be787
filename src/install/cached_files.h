#pragma once

#include <vector>

#include "base/error.h"
#include "install/environment.h"
#include "install/plan.h"

namespace lumvex::install {

// Marks the plans whose file must be fetched and that the download cache
// holds. A run that may not connect fails here, before anything changes,
// when any other file must be fetched, naming them.
Result<void> MarkCached(const Environment& env, std::vector<PackagePlan>& plans);

}  // namespace lumvex::install
