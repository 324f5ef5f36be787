/*
 * Adds the command that switches manifest entries off; the work is done by SwitchEntries, called
 * with false as the wanted state.
 */
#include "cli/commands.h"
#include "cli/entry_switch.h"

namespace lumvex::cli {

void RegisterDisableCommand(CommandTree& tree) {
  // The parser writes the flag after this function has returned, so it lives on the heap, and the
  // run callback's copy of the pointer keeps it alive.
  auto dryRun = std::make_shared<bool>(false);
  CLI::App& app = tree.Add(changingCommand(
      {.use = "disable <name> [name...]",
       .shortText = "Switch projects off and keep them installed",
       .longText = "Switch lumvex.toml entries off, named by manifest name, slug or project ID: each one's file "
                   "gets the .disabled suffix by which the game's loaders skip it, and its entry says "
                   "enabled = false (a local entry's path gets the suffix). Every project keeps its locked version; "
                   "lumvex enable switches them on again.",
       .example = "  lumvex disable sodium\n  lumvex disable sodium iris --yes",
       .minArgs = 1,
       .run = [dryRun](CommandContext& context) { return SwitchEntries(context, false, *dryRun); },
       .arguments = {.manifestEntries = true}}));
  // CLI11 keeps a reference to the bool, so the callback sees the parsed value when it runs.
  app.add_flag("--dry-run", *dryRun, "show the plan and change nothing");
}

}  // namespace lumvex::cli
