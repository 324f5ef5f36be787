/*
 * Adds the command that switches manifest entries on again; it mirrors disable and calls
 * SwitchEntries with true as the wanted state.
 */
#include "cli/commands.h"
#include "cli/entry_switch.h"

namespace lumvex::cli {

void RegisterEnableCommand(CommandTree& tree) {
  // Shared with the run callback, because the parser fills it only after this function has
  // returned.
  auto dryRun = std::make_shared<bool>(false);
  CLI::App& app = tree.Add(changingCommand(
      {.use = "enable <name> [name...]",
       .shortText = "Switch disabled projects on again",
       .longText = "Switch lumvex.toml entries that are off on again, named by manifest name, slug or project ID: "
                   "each one's file loses its .disabled suffix and its entry loses enabled = false (a local entry's "
                   "path loses the suffix). Every project keeps its locked version.",
       .example = "  lumvex enable sodium\n  lumvex enable sodium iris --yes",
       .minArgs = 1,
       .run = [dryRun](CommandContext& context) { return SwitchEntries(context, true, *dryRun); },
       .arguments = {.manifestEntries = true}}));
  // The option writes through a reference into the shared bool, which the callback reads when it
  // runs.
  app.add_flag("--dry-run", *dryRun, "show the plan and change nothing");
}

}  // namespace lumvex::cli
