#pragma once

#include <vector>

#include "base/error.h"
#include "install/plan.h"
#include "install/removals.h"
#include "prompt/console.h"

namespace lumvex::install {

// Prints the plan as a table with sizes, then the files it removes and those
// it keeps because they changed, then the total to download, and asks
// "Proceed?" with the default yes.
Result<bool> PrintProjectsPrompt(prompt::Console& console, const std::vector<packagePlan>& plans,
                                 const removalPlan& removals);

}  // namespace lumvex::install
