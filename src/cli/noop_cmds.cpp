#include "cli/commands.h"

// Commands that exist in the tree and do nothing yet.
namespace lumvex::cli {
namespace {

Result<void> doctorCmdExecutor(CommandContext&) { return {}; }
Result<void> syncCmdExecutor(CommandContext&) { return {}; }
Result<void> updateCmdExecutor(CommandContext&) { return {}; }

}  // namespace

void RegisterDoctorCommand(CommandTree& tree) { tree.Add({.use = "doctor", .run = doctorCmdExecutor}); }
void RegisterSyncCommand(CommandTree& tree) { tree.Add({.use = "sync", .run = syncCmdExecutor}); }
void RegisterUpdateCommand(CommandTree& tree) { tree.Add({.use = "update", .run = updateCmdExecutor}); }

}  // namespace lumvex::cli
