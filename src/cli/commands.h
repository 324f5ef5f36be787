#pragma once

#include "cli/command_tree.h"

namespace lumvex::cli {

// One registration function per command file; each attaches its command.
void RegisterInitCommand(CommandTree& tree);
void RegisterAddCommand(CommandTree& tree);
void RegisterSearchCommand(CommandTree& tree);
void RegisterDoctorCommand(CommandTree& tree);
void RegisterInstallCommand(CommandTree& tree);
void RegisterSyncCommand(CommandTree& tree);
void RegisterUpdateCommand(CommandTree& tree);
void RegisterScanCommand(CommandTree& tree);
void RegisterVersionCommand(CommandTree& tree);
void RegisterHelpCommand(CommandTree& tree);
void RegisterCompletionCommand(CommandTree& tree);

// The pre-run check of commands that work on an existing project.
Result<void> requireManifest(CommandContext& context);

}  // namespace lumvex::cli
