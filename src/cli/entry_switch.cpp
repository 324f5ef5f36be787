#include "cli/entry_switch.h"

#include <fmt/format.h>

#include "base/quote.h"
#include "cli/install_projects.h"
#include "cli/minecraft_version.h"
#include "install/artifact_path.h"
#include "install/change_project.h"
#include "install/named_entries.h"

namespace lumvex::cli {
namespace {

std::string_view stateName(bool enabled) { return enabled ? "enabled" : "disabled"; }

// Switches the named entries in the manifest in memory; false when each one
// is switched so already, file and all.
Result<bool> switchNamed(CommandContext& context, install::Environment& env, install::loadedProject& loaded,
                         bool enabled) {
  LUMVEX_TRY_ASSIGN(const std::vector<install::namedEntry> named,
                    install::FindNamedEntries(env.stop, env.client, loaded, context.args));
  for (const install::namedEntry& name : named) {
    if (!name.entry) return Fail(install::NotAnEntryError(name, loaded.lock.lock));
    if (loaded.manifest.Dependencies->at(*name.entry).IsLocal()) {
      return Fail(fmt::format("{} is a local file; rename it and its path in lumvex.toml yourself", quote(name.name)));
    }
  }
  bool changes = false;
  for (const install::namedEntry& name : named) {
    project::Dependency& entry = loaded.manifest.Dependencies->at(*name.entry);
    const bool fileSo = name.package == nullptr || install::IsDisabledPath(name.package->Path) != enabled;
    if (entry.Enabled == enabled && fileSo) {
      context.console.Out() << fmt::format("{} is {} already.\n", Printable(*name.entry), stateName(enabled));
      continue;
    }
    entry.Enabled = enabled;
    changes = true;
  }
  return changes;
}

}  // namespace

Result<void> SwitchEntries(CommandContext& context, bool enabled, bool dryRun) {
  LUMVEX_TRY_ASSIGN(install::loadedProject loaded, loadProject(context));
  LUMVEX_TRY(checkMinecraftVersion(context, loaded.manifest.Project.Minecraft));
  LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context));
  LUMVEX_TRY_ASSIGN(const bool changes, switchNamed(context, env, loaded, enabled));
  if (!changes) return {};
  LUMVEX_TRY_ASSIGN(const install::changePlan plan, install::PlanChange(env, loaded, {}));
  return install::ApplyChange(env, plan, loaded, dryRun, "");
}

}  // namespace lumvex::cli
