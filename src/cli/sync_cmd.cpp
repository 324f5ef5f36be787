#include "cli/commands.h"
#include "cli/install_projects.h"
#include "cli/minecraft_version.h"
#include "install/change_project.h"
#include "install/project_slugs.h"

namespace lumvex::cli {
namespace {

struct SyncFlags {
  bool dryRun = false;
  bool check = false;
};

// The entries added by hand without a pin are resolved right after the
// pinned ones, as update does with the entries it names: the versions they
// need win over the versions the lock keeps. An entry the service does not
// answer for is left to the resolver, which names it in its error.
Result<install::changeRequest> addedEntriesFirst(install::Environment& env, const install::loadedProject& loaded) {
  const project::Manifest& manifest = loaded.manifest;
  LUMVEX_TRY_ASSIGN(const install::slugMap slugs,
                    install::slugsForManifest(env.stop, &env.client, manifest, loaded.lock.lock, loaded.record.record));
  install::changeRequest request;
  for (const std::string& name : install::entriesWithoutPackage(manifest, loaded.lock.lock, slugs)) {
    const project::Dependency& entry = manifest.Dependencies->at(name);
    if (install::isPinnedConstraint(entry.Version)) continue;
    if (auto project = env.client.Get(env.stop, entry.ProjectID.empty() ? name : entry.ProjectID)) {
      request.first.push_back(project->ID);
    }
  }
  return request;
}

Result<void> syncCmdExecutor(CommandContext& context, const SyncFlags& flags) {
  LUMVEX_TRY_ASSIGN(install::loadedProject loaded, loadProject(context));
  LUMVEX_TRY(checkMinecraftVersion(context, loaded.manifest.Project.Minecraft));
  LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context));
  LUMVEX_TRY_ASSIGN(const install::changeRequest request, addedEntriesFirst(env, loaded));
  LUMVEX_TRY_ASSIGN(const install::changePlan plan, install::PlanChange(env, loaded, request));
  if (!flags.check) {
    return install::ApplyChange(env, plan, loaded, flags.dryRun,
                                "The files and lumvex.lock match lumvex.toml; nothing to sync.");
  }
  if (install::LockMatches(plan, loaded)) {
    context.console.Out() << "lumvex.lock matches lumvex.toml.\n";
  } else {
    context.console.Out() << "lumvex.lock does not match lumvex.toml (run lumvex sync).\n";
    context.exitCode = kExitFindings;
  }
  return {};
}

}  // namespace

void RegisterSyncCommand(CommandTree& tree) {
  auto flags = std::make_shared<SyncFlags>();
  CLI::App& app =
      tree.Add({.use = "sync",
                .shortText = "Make lumvex.lock and the files match lumvex.toml",
                .longText = "After lumvex.toml was edited by hand: resolve and install the entries added, remove "
                            "the entries removed with the dependencies nothing else needs; every other project "
                            "keeps its locked version.\n"
                            "With --check, change nothing and exit 1 when lumvex.lock does not match lumvex.toml.",
                .example = "  lumvex sync\n  lumvex sync --check",
                .changesProject = true,
                .asks = true,
                .fetchesFiles = true,
                .worksOffline = true,
                .preRun = requireManifest,
                .run = [flags](CommandContext& context) { return syncCmdExecutor(context, *flags); }});
  app.add_flag("--dry-run", flags->dryRun, "show the plan and change nothing");
  app.add_flag("--check", flags->check, "change nothing; exit 1 when lumvex.lock does not match lumvex.toml");
}

}  // namespace lumvex::cli
