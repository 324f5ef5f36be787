#pragma once

#include "base/error.h"
#include "cli/command.h"

namespace lumvex::cli {

// The work of `lumvex enable` and `lumvex disable`: the manifest entries the
// arguments name (by manifest name, slug or project ID) switched on or off
// in lumvex.toml (`enabled = false`, or the key gone), and each one's file
// renamed with or without the ".disabled" suffix the game's loaders skip,
// in one run with the lock, shown and confirmed as remove is. Every other
// project keeps its locked version. An entry already so is named and left
// alone; a local entry or a dependency is refused.
Result<void> SwitchEntries(CommandContext& context, bool enabled, bool dryRun);

}  // namespace lumvex::cli
