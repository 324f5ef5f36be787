#include "base/quote.h"
#include "cli/commands.h"
#include "project/manifest.h"

namespace lumvex::cli {

// The dependency names of ./lumvex.toml, one a line, for the completion
// scripts. Without a readable manifest there is nothing to offer, and
// nothing to complain about in the middle of a command line.
void RegisterManifestEntriesCommand(CommandTree& tree) {
  tree.Add({.use = "__manifest-entries",
            .run = [](CommandContext& context) -> Result<void> {
              auto manifest = project::LoadManifest();
              if (!manifest || !manifest->Dependencies) return {};
              for (const auto& [name, entry] : *manifest->Dependencies) {
                context.console.Out() << Printable(name) << '\n';
              }
              return {};
            },
            .hidden = true});
}

}  // namespace lumvex::cli
