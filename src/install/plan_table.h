#pragma once

#include <vector>

#include "base/error.h"
#include "install/plan.h"
#include "prompt/console.h"

namespace lumvex::install {

// Prints the plan as a table with sizes and the total to download, then asks
// "Proceed?" with the default yes.
Result<bool> PrintProjectsPrompt(prompt::Console& console, const std::vector<packagePlan>& plans);

}  // namespace lumvex::install
