/*
 * Implements the update command, which moves locked projects to newer versions. Without names the
 * request moves everything; with names, each one is matched to a manifest entry or a locked
 * package and sorted into what moves and what stays. The request then gets its channel and dry-run
 * setting and goes through the same plan and apply steps as other changes.
 */
#include <fmt/format.h>

#include "base/quote.h"
#include "cli/commands.h"
#include "cli/minecraft_version.h"
#include "cli/session.h"
#include "install/change_project.h"
#include "install/named_entries.h"
#include "install/resolver.h"

namespace lumvex::cli {
namespace {

// What the names move. A pinned or local entry stays as it is, with a
// notice; a named manifest entry is resolved first, so that the versions it
// needs win over the versions the lock keeps.
Result<install::ChangeRequest> movingProjects(CommandContext& context, install::Environment& env,
                                              const install::LoadedProject& loaded) {
  install::ChangeRequest request;
  if (context.args.empty()) {
    request.moveAll = true;
    return request;
  }
  LUMVEX_TRY_ASSIGN(const std::vector<install::NamedEntry> named,
                    install::FindNamedEntries(env.stop, env.client, loaded, context.args));
  for (const install::NamedEntry& name : named) {
    // A name can match a locked package that has no manifest entry, such as a dependency. It skips
    // the pinned and local tests, which need an entry.
    if (name.entry) {
      const project::Dependency& entry = loaded.manifest.Dependencies->at(*name.entry);
      if (entry.IsLocal()) {
        // The package may be null, so that is tested before its source is read; without a package
        // the notice says local file.
        const bool fetched = name.package != nullptr && name.package->Source == project::Source::Url;
        const std::string_view what = fetched ? "comes from its download address" : "is a local file";
        context.console.Out() << fmt::format("{} {}; lumvex does not update it.\n", Printable(*name.entry), what);
        continue;
      }
      // Naming a pinned entry does not override the pin. For "update sodium lithium" with sodium
      // pinned, sodium gets this notice and just lithium reaches the lines below.
      if (install::IsPinnedConstraint(entry.Version)) {
        context.console.Out() << fmt::format("{} is pinned to {} in lumvex.toml; left as it is.\n",
                                             Printable(*name.entry), Printable(entry.Version));
        continue;
      }
    }
    // An entry that has no package yet has no project ID here to move, so the name adds nothing to
    // the request.
    if (name.package == nullptr) continue;
    request.moving.insert(name.package->ProjectID);
    // Both lists get a manifest entry's ID: moving frees it from its locked version, named has it
    // resolved early. A bare dependency is freed but gets no such priority.
    if (name.entry) request.named.push_back(name.package->ProjectID);
  }
  return request;
}

Result<void> updateCmdExecutor(CommandContext& context, const bool& dryRun, const std::string& channel) {
  LUMVEX_TRY_ASSIGN(install::LoadedProject * project, context.session.Project());
  install::LoadedProject& loaded = *project;
  LUMVEX_TRY(checkMinecraftVersion(context, loaded.manifest.Project.Minecraft));
  LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context));
  // Names are resolved through the client, so the environment has to exist first. The settings
  // below are added afterwards because movingProjects returns a fresh request.
  LUMVEX_TRY_ASSIGN(install::ChangeRequest request, movingProjects(context, env, loaded));
  request.channel = channel;
  request.nothingToDo = "Everything is up to date; nothing to update.";
  request.dryRun = dryRun;
  LUMVEX_TRY_ASSIGN(const install::ChangePlan plan, install::PlanChange(env, loaded, request));
  return install::ApplyChange(env, plan, loaded, request);
}

}  // namespace

void RegisterUpdateCommand(CommandTree& tree) {
  // Held by shared pointers that the run function captures, since the options are parsed and used
  // after registration ends.
  auto dryRun = std::make_shared<bool>(false);
  auto channel = std::make_shared<std::string>();
  CLI::App& app = tree.Add(changingCommand(
      {.use = "update [name...]",
       .shortText = "Move projects to their newest compatible versions",
       .longText = "Move every project lumvex.toml does not pin to the newest version that suits the project, "
                   "or only the named ones (by manifest name, slug or project ID) with the dependencies they "
                   "newly need, every other project keeping its locked version. Dependencies nothing needs any "
                   "more are removed.",
       .example = "  lumvex update\n  lumvex update sodium\n  lumvex update --dry-run",
       .run = [dryRun, channel](CommandContext& context) { return updateCmdExecutor(context, *dryRun, *channel); },
       .arguments = {.manifestEntries = true}}));
  app.add_flag("--dry-run", *dryRun, "show the plan and change nothing");
  // Other values are refused while the arguments are parsed, so the run function does not check
  // the channel again.
  app.add_option("--channel", *channel, "the least stable version type to move to: release, beta or alpha")
      ->check(CLI::IsMember({"release", "beta", "alpha"}));
}

}  // namespace lumvex::cli
