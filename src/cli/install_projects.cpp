#include "cli/install_projects.h"

#include "install/handle_project.h"

namespace lumvex::cli {

Result<install::Environment> installEnvironment(CommandContext& context) {
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  return install::Environment{context.stop, context.console, *client, context.services.Downloads()};
}

Result<void> installProjects(CommandContext& context, const std::vector<std::string>& projectIDs) {
  LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context));
  return install::HandleProject(env, projectIDs);
}

}  // namespace lumvex::cli
