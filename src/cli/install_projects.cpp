#include "cli/install_projects.h"

#include "install/handle_project.h"

namespace lumvex::cli {

Result<install::Environment> installEnvironment(CommandContext& context) {
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  LUMVEX_TRY_ASSIGN(http::Transport * transport, context.services.Transport());
  return install::Environment{context.stop, context.console, *client, *transport};
}

Result<void> installProjects(CommandContext& context, const std::vector<std::string>& projectIDs) {
  LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context));
  return install::HandleProject(env, projectIDs);
}

}  // namespace lumvex::cli
