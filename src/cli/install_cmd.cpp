#include "cli/commands.h"
#include "cli/install_projects.h"
#include "install/handle_project.h"
#include "install/locked_install.h"

namespace lumvex::cli {
namespace {

struct InstallFlags {
  bool dryRun = false;
  bool noChecks = false;
};

Result<void> installCmdExecutor(CommandContext& context, const InstallFlags& flags) {
  const bool dryRun = flags.dryRun;
  LUMVEX_TRY_ASSIGN(const install::loadedProject loaded, loadProject(context));
  LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context));
  env.checkJars = !flags.noChecks;
  // Without a lock there is nothing to reproduce: the manifest is resolved.
  if (!loaded.lock.text) return install::HandleProject(env, {}, dryRun);
  return install::InstallLocked(env, loaded, dryRun);
}

}  // namespace

void RegisterInstallCommand(CommandTree& tree) {
  auto flags = std::make_shared<InstallFlags>();
  CLI::App& app = tree.Add({.use = "install",
                            .shortText = "Install the files lumvex.lock records",
                            .longText = "Make the project's files match lumvex.lock exactly: download what is missing "
                                        "or changed, remove what lumvex installed and the lock no longer holds.\n"
                                        "Without lumvex.lock, resolve lumvex.toml and write the lock.",
                            .example = "  lumvex install\n  lumvex install --dry-run\n  lumvex install --yes",
                            .changesProject = true,
                            .asks = true,
                            .fetchesFiles = true,
                            .worksOffline = true,
                            .preRun = requireManifest,
                            .run = [flags](CommandContext& context) { return installCmdExecutor(context, *flags); }});
  app.add_flag("--dry-run", flags->dryRun, "show the plan and change nothing");
  AddNoChecksFlag(app, flags->noChecks);
}

}  // namespace lumvex::cli
