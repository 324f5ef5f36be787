#pragma once

#include <string>
#include <vector>

#include "cli/command.h"
#include "install/apply.h"
#include "install/environment.h"

namespace lumvex::cli {

// What the installer works with in a command: its console, token and clients.
Result<install::Environment> installEnvironment(CommandContext& context);

// lumvex.toml (its unknown names shown once, as loadManifest does),
// lumvex.lock and the machine's install record.
Result<install::loadedProject> loadProject(CommandContext& context);

// Hands project IDs to the installer; a dry run shows the plan only.
Result<void> installProjects(CommandContext& context, const std::vector<std::string>& projectIDs, bool dryRun = false);

}  // namespace lumvex::cli
