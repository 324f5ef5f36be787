#include "cli/install_projects.h"

#include "cli/commands.h"
#include "install/handle_project.h"

namespace lumvex::cli {

Result<install::Environment> installEnvironment(CommandContext& context) {
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  LUMVEX_TRY_ASSIGN(http::Transport * transport, context.services.Transport());
  return install::Environment{context.stop, context.console, *client, *transport};
}

Result<install::loadedProject> loadProject(CommandContext& context) {
  install::loadedProject loaded;
  LUMVEX_TRY_ASSIGN(loaded.manifest, loadManifest(context));
  LUMVEX_TRY_ASSIGN(loaded.lock, project::ReadLockFile());
  LUMVEX_TRY_ASSIGN(loaded.record, project::ReadInstallRecord());
  return loaded;
}

Result<void> installProjects(CommandContext& context, const std::vector<std::string>& projectIDs, bool dryRun) {
  LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context));
  return install::HandleProject(env, projectIDs, dryRun);
}

}  // namespace lumvex::cli
