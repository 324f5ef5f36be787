#include "cli/commands.h"
#include "cli/man_page.h"

namespace lumvex::cli {

// The manual page, which the build writes to lumvex.1.
void RegisterManPageCommand(CommandTree& tree) {
  tree.Add({.use = "__man-page",
            .run = [&tree](CommandContext& context) -> Result<void> {
              context.console.Out() << ManPage(tree);
              return {};
            },
            .hidden = true});
}

}  // namespace lumvex::cli
