#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/command.h"
#include "install/apply.h"
#include "install/environment.h"
#include "install/handle_project.h"

namespace lumvex::cli {

// What the installer works with in a command: its console, token and clients.
Result<install::Environment> installEnvironment(CommandContext& context);

// lumvex.toml (its unknown names shown once, as loadManifest does),
// lumvex.lock and the machine's install record.
Result<install::loadedProject> loadProject(CommandContext& context);

// How `add` and `search` install the projects they name.
struct installFlags {
  install::addOptions options;
  bool noChecks = false;  // install even when the jars declare they will not load together
  bool dryRun = false;    // show the plan and change nothing
};

// Hands project IDs to the installer, as `flags` say.
Result<void> installProjects(CommandContext& context, const std::vector<std::string>& projectIDs,
                             const installFlags& flags);

// The flag that installs without checking what the jars declare.
void AddNoChecksFlag(CLI::App& app, bool& noChecks);

}  // namespace lumvex::cli
