/*
 * Switches named manifest entries on or off for the enable and disable commands. The names are
 * resolved to entries, the loaded manifest and lock are changed in memory, and a plan made from
 * them is then applied or, in a dry run, only shown. Local entries carry their state in the path,
 * others in the Enabled field, so they take separate ways.
 */
#include "cli/entry_switch.h"

#include <fmt/format.h>

#include "base/quote.h"
#include "cli/minecraft_version.h"
#include "cli/session.h"
#include "install/artifact_path.h"
#include "install/change_project.h"
#include "install/named_entries.h"
#include "project/path_rule.h"
#include "project/paths.h"

namespace lumvex::cli {
namespace {

std::string_view stateName(bool enabled) { return enabled ? "enabled" : "disabled"; }

// What switching the named entries changes, made in the manifest and the
// lock in memory: whether anything does, and the local files that move (a
// local entry's path, and its package's, switched to the new name).
struct switchedEntries {
  bool changes = false;
  std::vector<install::LocalMove> moves;
};

// Switches a local entry: its path, and its package's in the lock, get or
// lose the suffix, and the file is to move.
Result<void> switchLocal(CommandContext& context, install::LoadedProject& loaded, const install::NamedEntry& name,
                         bool enabled, switchedEntries& switched) {
  project::Dependency& entry = loaded.manifest.Dependencies->at(*name.entry);
  const std::string from = entry.Path;
  // A path with the suffix is already right for disabling (true != false), and one without it for
  // enabling (false != true).
  if (install::IsDisabledPath(from) != enabled) {
    context.console.Out() << fmt::format("{} is {} already.\n", Printable(*name.entry), stateName(enabled));
    return {};
  }
  if (name.package == nullptr) {
    return Fail(fmt::format("local file {} is not in lumvex.lock; rename it and its path in lumvex.toml yourself",
                            quote(from)));
  }
  // The new path is checked before anything is assigned, so a refused path leaves this entry and
  // its package as they were.
  LUMVEX_TRY_ASSIGN(const std::string to, project::CheckInstalledPath(install::WithEnabledState(from, enabled),
                                                                      "lumvex.toml", loaded.manifest.GetPath()));
  entry.Path = to;
  // The package is found by address, so the list must not grow or be reordered after the names
  // were resolved.
  for (project::Package& package : loaded.lock.lock.Packages) {
    if (&package != name.package) continue;
    package.Path = to;
    // At this point the package carries the new path, and from still holds the old one.
    switched.moves.push_back({from, package});
  }
  switched.changes = true;
  return {};
}

Result<switchedEntries> switchNamed(CommandContext& context, install::Environment& env, install::LoadedProject& loaded,
                                    bool enabled) {
  LUMVEX_TRY_ASSIGN(const std::vector<install::NamedEntry> named,
                    install::FindNamedEntries(env.stop, env.client, loaded, context.args));
  // All names are checked before the first one is switched, so one wrong name stops the command
  // with no entry changed.
  for (const install::NamedEntry& name : named) {
    if (!name.entry) return Fail(install::NotAnEntryError(name, loaded.lock.lock));
  }
  switchedEntries switched;
  for (const install::NamedEntry& name : named) {
    project::Dependency& entry = loaded.manifest.Dependencies->at(*name.entry);
    if (entry.IsLocal()) {
      LUMVEX_TRY(switchLocal(context, loaded, name, enabled, switched));
      continue;
    }
    // The file can disagree with the entry: when disabling, an entry already off whose package
    // path lacks the suffix gives false != false, so it is not skipped and the file still gets
    // renamed. Without a package only the entry counts.
    const bool fileSo = name.package == nullptr || install::IsDisabledPath(name.package->Path) != enabled;
    if (entry.Enabled == enabled && fileSo) {
      context.console.Out() << fmt::format("{} is {} already.\n", Printable(*name.entry), stateName(enabled));
      continue;
    }
    entry.Enabled = enabled;
    switched.changes = true;
  }
  return switched;
}

}  // namespace

Result<void> SwitchEntries(CommandContext& context, bool enabled, bool dryRun) {
  LUMVEX_TRY_ASSIGN(install::LoadedProject * project, context.session.Project());
  install::LoadedProject& loaded = *project;
  LUMVEX_TRY(checkMinecraftVersion(context, loaded.manifest.Project.Minecraft));
  LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context));
  LUMVEX_TRY_ASSIGN(const switchedEntries switched, switchNamed(context, env, loaded, enabled));
  // When every entry had the wanted state already, the messages are out and no plan is made.
  if (!switched.changes) return {};
  const install::ChangeRequest request{.localMoves = switched.moves, .nothingToDo = "", .dryRun = dryRun};
  // The plan is made from the changed project in memory, so it has to come after switchNamed, and
  // the same request goes to both calls.
  LUMVEX_TRY_ASSIGN(const install::ChangePlan plan, install::PlanChange(env, loaded, request));
  return install::ApplyChange(env, plan, loaded, request);
}

}  // namespace lumvex::cli
