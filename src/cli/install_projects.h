#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace lumvex::cli {

// Hands project IDs to the installer with the command's console, token and
// clients.
Result<void> installProjects(CommandContext& context, const std::vector<std::string>& projectIDs);

}  // namespace lumvex::cli
