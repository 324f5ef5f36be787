#include "base/files.h"
#include "cli/commands.h"
#include "project/install_record.h"
#include "project/lock.h"
#include "project/manifest.h"
#include "project/recorded_paths.h"

namespace lumvex::cli {

Result<void> requireManifest(CommandContext& context) {
  LUMVEX_TRY_ASSIGN(const bool exists, PathExists("./lumvex.toml"));
  if (exists) return {};
  if (!context.console.ReportsErrorsAsJson()) context.console.Out() << "No lumvex.toml in current directory\n";
  context.console.NoteForFailure(std::string(kStartAProject));
  return Fail("no manifest");
}

// A file that does not load is left to the command, which reports it where
// it always has; only paths that break the rule stop the command here.
Result<void> requireCheckedProject(CommandContext& context) {
  LUMVEX_TRY(requireManifest(context));
  auto manifest = project::LoadManifest();
  auto lock = project::ReadLockFile();
  auto record = project::ReadInstallRecord();
  if (!manifest || !lock || !record) return {};
  return project::CheckRecordedPaths(manifest->GetPath(), lock->lock, record->record);
}

}  // namespace lumvex::cli
