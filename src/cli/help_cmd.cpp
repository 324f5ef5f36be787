/*
 * Registers the command that prints help for the whole program or for one named command. The
 * callback keeps a reference to the tree, which must therefore outlive it.
 */
#include <fmt/format.h>

#include "base/quote.h"
#include "cli/commands.h"

namespace lumvex::cli {

void RegisterHelpCommand(CommandTree& tree) {
  tree.Add({.use = "help [command]",
            .shortText = "Help about any command",
            .run = [&tree](CommandContext& context) -> Result<void> {
              // No argument leaves the topic empty, which skips the name check and makes Help
              // print the root page with its command list.
              std::string topic = context.args.empty() ? std::string() : context.args.front();
              if (!topic.empty() && !tree.Contains(topic)) {
                std::string message = fmt::format("unknown help topic {}", quote(topic));
                if (const auto closest = tree.Closest(topic))
                  message += fmt::format("; did you mean {}?", quote(*closest));
                return Fail(std::move(message));
              }
              context.console.Out() << tree.Help(topic, context.console.Columns());
              return {};
            },
            .arguments = {.commandNames = true}});
}

}  // namespace lumvex::cli
