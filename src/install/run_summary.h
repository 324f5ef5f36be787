#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "install/plan.h"
#include "install/removals.h"

namespace lumvex::install {

// The lines that sum up an applied plan: what was downloaded and installed
// (with its size and the time the run took), then what was removed by
// title; one line for a run that only saved the project files.
std::vector<std::string> runSummary(const std::vector<PackagePlan>& plans, const RemovalPlan& removals,
                                    std::chrono::steady_clock::duration took);

}  // namespace lumvex::install
