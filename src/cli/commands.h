/*
 * Declares the functions that fill the command tree, one per command, and the version text that
 * two spellings of the command print. Each function takes the tree by reference, and the command
 * it adds may keep that reference: completion does, and reads the tree again when it runs. The
 * tree must therefore outlive the run of its commands and must not be moved after registration.
 */
#pragma once

#include "cli/command_tree.h"
#include "cli/session.h"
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

}  // namespace lumvex::cli
