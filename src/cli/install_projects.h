#pragma once

#include <string>
#include <vector>

#include "cli/command.h"
#include "install/environment.h"

namespace lumvex::cli {

// What the installer works with in a command: its console, token and clients.
Result<install::Environment> installEnvironment(CommandContext& context);

// Hands project IDs to the installer.
Result<void> installProjects(CommandContext& context, const std::vector<std::string>& projectIDs);

}  // namespace lumvex::cli
