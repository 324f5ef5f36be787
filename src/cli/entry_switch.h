#pragma once

#include "base/error.h"
#include "cli/command.h"

namespace lumvex::cli {

// The work of `lumvex enable` and `lumvex disable`: the manifest entries the
// arguments name (by manifest name, slug or project ID) switched on or off
// in lumvex.toml (`enabled = false`, or the key gone), and each one's file
// renamed with or without the ".disabled" suffix the game's loaders skip,
// in one run with the lock, shown and confirmed as remove is. Every other
// project keeps its locked version. A local entry's file is renamed, its
// path in lumvex.toml and lumvex.lock with it. An entry already so is named
// and left alone; a dependency, which has no entry, is refused.
Result<void> SwitchEntries(CommandContext& context, bool enabled, bool dryRun);

}  // namespace lumvex::cli
