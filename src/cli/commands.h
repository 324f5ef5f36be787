#pragma once

#include <string_view>

#include "cli/command_tree.h"
#include "project/manifest.h"

namespace lumvex::cli {

// One registration function per command file; each attaches its command.
void RegisterInitCommand(CommandTree& tree);
void RegisterAddCommand(CommandTree& tree);
void RegisterCacheCommand(CommandTree& tree);
void RegisterSearchCommand(CommandTree& tree);
void RegisterDoctorCommand(CommandTree& tree);
void RegisterInstallCommand(CommandTree& tree);
void RegisterListCommand(CommandTree& tree);
void RegisterMigrateCommand(CommandTree& tree);
void RegisterExportCommand(CommandTree& tree);
void RegisterImportCommand(CommandTree& tree);
void RegisterOutdatedCommand(CommandTree& tree);
void RegisterRemoveCommand(CommandTree& tree);
void RegisterDisableCommand(CommandTree& tree);
void RegisterEnableCommand(CommandTree& tree);
void RegisterSyncCommand(CommandTree& tree);
void RegisterUpdateCommand(CommandTree& tree);
void RegisterScanCommand(CommandTree& tree);
void RegisterVersionCommand(CommandTree& tree);
void RegisterHelpCommand(CommandTree& tree);
void RegisterCompletionCommand(CommandTree& tree);
void RegisterManifestEntriesCommand(CommandTree& tree);
void RegisterManPageCommand(CommandTree& tree);

// The lines of `lumvex version` and `lumvex --version`.
std::string VersionText();

// The pre-run check of commands that work on an existing project.
Result<void> requireManifest(CommandContext& context);
// The same, and the paths of the project's files checked (project/
// recorded_paths.h), for commands that may ask before they load the project.
Result<void> requireCheckedProject(CommandContext& context);

// The line that follows, on a terminal, the error of a command run outside
// any project.
inline constexpr std::string_view kStartAProject = "Run lumvex init to start a project here, or cd to one.";

// Reads "./lumvex.toml" for a command and shows on the error stream one line
// for each key or table in it that lumvex does not know. A command reads it
// this way once, so the lines appear once per run.
Result<project::Manifest> loadManifest(CommandContext& context);

}  // namespace lumvex::cli
