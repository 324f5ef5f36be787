/*
 * Implements the remove command in two steps. It first drops the named entries from the manifest
 * held in memory, then has a change planned from what is left and applied. The plan therefore has
 * to come after the entries are gone. An error on the way returns before the change is applied.
 */
#include <fmt/format.h>

#include <algorithm>

#include "base/quote.h"
#include "cli/commands.h"
#include "cli/minecraft_version.h"
#include "cli/session.h"
#include "install/change_project.h"
#include "install/named_entries.h"
#include "project/paths.h"

namespace lumvex::cli {
namespace {

// Takes the named entries out of the manifest in memory; a local entry's
// package leaves the lock too, and its file stays, with a notice. A file
// lumvex fetched from an address (a "url" package) goes with the run as a
// Modrinth one does.
Result<void> dropEntries(CommandContext& context, install::Environment& env, install::LoadedProject& loaded) {
  LUMVEX_TRY_ASSIGN(const std::vector<install::NamedEntry> named,
                    install::FindNamedEntries(env.stop, env.client, loaded, context.args));
  // All names are checked before the first entry is erased, so one wrong name among several fails
  // the command with the manifest in memory still whole.
  for (const install::NamedEntry& name : named) {
    if (!name.entry) return Fail(install::NotAnEntryError(name, loaded.lock.lock));
  }
  for (const install::NamedEntry& name : named) {
    const auto entry = loaded.manifest.Dependencies->find(*name.entry);
    // The same entry named twice.
    if (entry == loaded.manifest.Dependencies->end()) continue;
    if (entry->second.IsLocal()) {
      const std::string path = entry->second.Path;
      // The manifest entry only says that the package is local; the lock tells whether the file
      // came from an address. A path that the lock does not hold counts as the user's own file and
      // gets the notice too.
      const project::Package* locked = loaded.lock.lock.FindPath(path);
      if (locked == nullptr || locked->Source != project::Source::Url) {
        // Matches on source as well as path, so a package from another source at the same path
        // stays in the lock.
        std::erase_if(loaded.lock.lock.Packages, [&](const project::Package& package) {
          return package.Source == project::Source::Local && package.Path == path;
        });
        context.console.Out() << fmt::format("Keeping {}: lumvex does not delete local files.\n", PrintablePath(path));
      }
    }
    // Comes last because `entry` is read up to here and erasing makes the iterator invalid.
    loaded.manifest.Dependencies->erase(entry);
  }
  return {};
}

Result<void> removeCmdExecutor(CommandContext& context, const bool& dryRun) {
  LUMVEX_TRY_ASSIGN(install::LoadedProject * project, context.session.Project());
  // A reference into the session's project, not a copy: the entries dropped below are gone for
  // whatever reads the session's project later in the run.
  install::LoadedProject& loaded = *project;
  LUMVEX_TRY(checkMinecraftVersion(context, loaded.manifest.Project.Minecraft));
  LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context));
  LUMVEX_TRY(dropEntries(context, env, loaded));
  // The same request goes to planning and to applying, so both see the same dry-run choice.
  const install::ChangeRequest request{.nothingToDo = "", .dryRun = dryRun};
  LUMVEX_TRY_ASSIGN(const install::ChangePlan plan, install::PlanChange(env, loaded, request));
  return install::ApplyChange(env, plan, loaded, request);
}

}  // namespace

void RegisterRemoveCommand(CommandTree& tree) {
  // Shared because the parser writes the flag through a reference and the run callback reads it
  // later, both after this function has returned; the callback's copy of the pointer keeps the
  // bool alive.
  auto dryRun = std::make_shared<bool>(false);
  CLI::App& app = tree.Add(
      changingCommand({.use = "remove <name> [name...]",
                       .shortText = "Remove projects and what only they needed",
                       .longText = "Remove lumvex.toml entries, named by manifest name, slug or project ID, "
                                   "with their files and the dependencies nothing else needs; every other "
                                   "project keeps its locked version. A local entry leaves lumvex.toml and "
                                   "lumvex.lock; its file stays, unless lumvex fetched it from a pack's "
                                   "download address.",
                       .example = "  lumvex remove sodium\n  lumvex rm sodium iris --yes",
                       .minArgs = 1,
                       .run = [dryRun](CommandContext& context) { return removeCmdExecutor(context, *dryRun); },
                       .arguments = {.manifestEntries = true},
                       .aliases = {"rm"}}));
  app.add_flag("--dry-run", *dryRun, "show the plan and change nothing");
}

}  // namespace lumvex::cli
