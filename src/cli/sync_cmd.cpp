/*
 * Implements the sync command, which brings the lock and the installed files in line with an
 * edited manifest. Online, it collects the unpinned entries the lock lacks, puts them first in a
 * change request, plans, and then either applies the plan or compares it with the lock. Offline,
 * it goes on only when the lock is known to resolve the manifest, and requests the locked files.
 * The flags are filled by the argument parser and read when the command runs.
 */
#include "cli/commands.h"
#include "cli/minecraft_version.h"
#include "cli/session.h"
#include "install/change_project.h"
#include "install/locked_install.h"
#include "install/project_slugs.h"
#include "install/resolved_files.h"
#include "install/resolver.h"

namespace lumvex::cli {
namespace {

// With both flags set, check decides: neither path reaches ApplyChange then, and the answer is
// about the lock alone.
struct SyncFlags {
  bool dryRun = false;
  bool check = false;
};

// The entries added by hand without a pin are resolved right after the
// pinned ones, as update does with the entries it names: the versions they
// need win over the versions the lock keeps. An entry the service does not
// answer for is left to the resolver, which names it in its error.
Result<install::ChangeRequest> addedEntriesFirst(install::Environment& env, const install::LoadedProject& loaded) {
  const project::Manifest& manifest = loaded.manifest;
  LUMVEX_TRY_ASSIGN(const install::SlugMap slugs,
                    install::SlugsForManifest(env.stop, &env.client, manifest, loaded.lock.lock, loaded.record.record));
  install::ChangeRequest request;
  for (const std::string& name : install::EntriesWithoutPackage(manifest, loaded.lock.lock, slugs)) {
    const project::Dependency& entry = manifest.Dependencies->at(name);
    // A pinned entry already has its version fixed, so it needs no place among the named ones.
    if (install::IsPinnedConstraint(entry.Version)) continue;
    // An entry without a project ID is looked up by its manifest name: "sodium" with an empty
    // ProjectID asks for "sodium". The request takes the ID from the answer, not the name. A
    // failed lookup adds nothing and the loop goes on.
    if (auto project = env.client.Get(env.stop, entry.ProjectID.empty() ? name : entry.ProjectID)) {
      request.named.push_back(project->ID);
    }
  }
  return request;
}

constexpr std::string_view kNothingToSync = "The files and lumvex.lock match lumvex.toml; nothing to sync.";
constexpr std::string_view kLockMatches = "lumvex.lock matches lumvex.toml.";

// Without the network only a lock this machine resolved from the manifest
// as it stands is known to match it; its files then come from the cache.
Result<void> syncOffline(install::Environment& env, install::LoadedProject& loaded, const SyncFlags& flags) {
  // Has to stay ahead of the check branch, which prints that the lock matches on the strength of
  // this test alone.
  if (!install::LockResolvesManifest(loaded)) {
    return Fail(
        "offline: lumvex.toml or lumvex.lock changed since lumvex last resolved them here, so sync needs Modrinth; "
        "nothing was changed (install --offline installs lumvex.lock as it is)");
  }
  if (flags.check) {
    env.console.Out() << kLockMatches << '\n';
    return {};
  }
  // Asks for the files of the lock as it stands, so there is no lookup of added entries on this
  // path.
  const install::ChangeRequest request = install::LockedFilesRequest(kNothingToSync, flags.dryRun);
  LUMVEX_TRY_ASSIGN(const install::ChangePlan plan, install::PlanChange(env, loaded, request));
  return install::ApplyChange(env, plan, loaded, request);
}

Result<void> syncCmdExecutor(CommandContext& context, const SyncFlags& flags) {
  LUMVEX_TRY_ASSIGN(install::LoadedProject * project, context.session.Project());
  install::LoadedProject& loaded = *project;
  // Branches off before the Minecraft version check and the entry lookup, which belong to the
  // online path.
  if (context.services.Offline()) {
    LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context));
    return syncOffline(env, loaded, flags);
  }
  LUMVEX_TRY(checkMinecraftVersion(context, loaded.manifest.Project.Minecraft));
  LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context));
  LUMVEX_TRY_ASSIGN(install::ChangeRequest request, addedEntriesFirst(env, loaded));
  request.nothingToDo = kNothingToSync;
  request.dryRun = flags.dryRun;
  // Planned for --check too, because the comparison below needs to know what a sync would lead to.
  LUMVEX_TRY_ASSIGN(const install::ChangePlan plan, install::PlanChange(env, loaded, request));
  if (!flags.check) return install::ApplyChange(env, plan, loaded, request);
  if (install::LockMatches(plan, loaded)) {
    context.console.Out() << kLockMatches << '\n';
  } else {
    context.console.Out() << "lumvex.lock does not match lumvex.toml (run lumvex sync).\n";
    // A mismatch is a finding, not a failure: the function still returns success, and the exit
    // code alone tells scripts about it.
    context.exitCode = kExitFindings;
  }
  return {};
}

}  // namespace

void RegisterSyncCommand(CommandTree& tree) {
  // Shared ownership, because the parser writes to the flags and the run function reads them after
  // this function has returned.
  auto flags = std::make_shared<SyncFlags>();
  CLI::App& app = tree.Add(changingCommand(
      {.use = "sync",
       .shortText = "Make lumvex.lock and the files match lumvex.toml",
       .longText = "After lumvex.toml was edited by hand: resolve and install the entries added, remove "
                   "the entries removed with the dependencies nothing else needs; every other project "
                   "keeps its locked version.\n"
                   "With --check, change nothing and exit 1 when lumvex.lock does not match lumvex.toml.\n"
                   "With --offline, only a project whose lumvex.toml and lumvex.lock are as lumvex last "
                   "resolved them on this machine: its files come from the download cache.",
       .example = "  lumvex sync\n  lumvex sync --check",
       .worksOffline = true,
       .run = [flags](CommandContext& context) { return syncCmdExecutor(context, *flags); }}));
  // Bound to the same object the run function captured, so the parsed values are there when it
  // dereferences the pointer.
  app.add_flag("--dry-run", flags->dryRun, "show the plan and change nothing");
  app.add_flag("--check", flags->check, "change nothing; exit 1 when lumvex.lock does not match lumvex.toml");
}

}  // namespace lumvex::cli
