/*
 * Gathers what commands need to reach the installer. One function builds the environment from the
 * context's services, another reads the project's three records and checks them together, and
 * installProjects joins an environment with the caller's flags and passes the IDs on.
 */
#include "cli/install_projects.h"

#include "cli/commands.h"
#include "install/handle_project.h"
#include "project/recorded_paths.h"

namespace lumvex::cli {

Result<install::Environment> installEnvironment(CommandContext& context) {
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  LUMVEX_TRY_ASSIGN(http::Transport * transport, context.services.Transport());
  return install::Environment{.stop = context.stop,
                              .console = context.console,
                              .client = *client,
                              .transport = *transport,
                              .force = context.force,
                              .cache = context.services.Cache(),
                              .offline = context.services.Offline()};
}

// The path check comes last because it compares nothing until manifest, lock and record are all
// read; if it fails, the caller gets the error and no project.
Result<install::loadedProject> loadProject(CommandContext& context) {
  install::loadedProject loaded;
  LUMVEX_TRY_ASSIGN(loaded.manifest, loadManifest(context));
  LUMVEX_TRY_ASSIGN(loaded.lock, project::ReadLockFile());
  LUMVEX_TRY_ASSIGN(loaded.record, project::ReadInstallRecord());
  LUMVEX_TRY(project::CheckRecordedPaths(loaded.manifest.GetPath(), loaded.lock.lock, loaded.record.record));
  return loaded;
}

Result<void> installProjects(CommandContext& context, const std::vector<std::string>& projectIDs,
                             const installFlags& flags) {
  LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context));
  // The flag says what to skip and the environment what to do, hence the negation.
  env.checkJars = !flags.noChecks;
  return install::HandleProject(env, projectIDs, flags.dryRun, flags.options);
}

// CLI11 writes to `noChecks` during parsing, so the caller's variable must live until then.
void AddNoChecksFlag(CLI::App& app, bool& noChecks) {
  app.add_flag("--no-checks", noChecks, "install even when the jars declare that they will not load together");
}

}  // namespace lumvex::cli
