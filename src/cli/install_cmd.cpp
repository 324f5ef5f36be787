/*
 * Brings the project's files in line with its lock, or resolves the manifest when no lock exists.
 * The executor only chooses which request to build from the loaded project and the flags;
 * changeProject, shared with other commands, carries it out.
 */
#include "cli/commands.h"
#include "install/change_project.h"
#include "install/locked_install.h"

namespace lumvex::cli {
namespace {

struct InstallFlags {
  bool dryRun = false;
  bool noChecks = false;
};

// The dry-run flag goes into the request whichever branch is taken, while the jar checks are
// passed separately, turned from "no checks" into "do check".
Result<void> installCmdExecutor(CommandContext& context, const InstallFlags& flags) {
  LUMVEX_TRY_ASSIGN(install::LoadedProject * loaded, context.session.Project());
  // Without a lock there is nothing to reproduce: the manifest is resolved.
  const install::ChangeRequest request = loaded->lock.text
                                             ? install::LockedFilesRequest(install::kLockedFilesMatch, flags.dryRun)
                                             : install::NamedProjectsRequest({}, flags.dryRun);
  return changeProject(context, request, !flags.noChecks);
}

}  // namespace

void RegisterInstallCommand(CommandTree& tree) {
  // Shared with the run callback, so the fields the two flags write to are still there when the
  // command is parsed and run.
  auto flags = std::make_shared<InstallFlags>();
  CLI::App& app = tree.Add(
      changingCommand({.use = "install",
                       .shortText = "Install the files lumvex.lock records",
                       .longText = "Make the project's files match lumvex.lock exactly: download what is missing "
                                   "or changed, remove what lumvex installed and the lock no longer holds.\n"
                                   "Without lumvex.lock, resolve lumvex.toml and write the lock.",
                       .example = "  lumvex install\n  lumvex install --dry-run\n  lumvex install --yes",
                       .worksOffline = true,
                       .run = [flags](CommandContext& context) { return installCmdExecutor(context, *flags); }}));
  app.add_flag("--dry-run", flags->dryRun, "show the plan and change nothing");
  AddNoChecksFlag(app, flags->noChecks);
}

}  // namespace lumvex::cli
