/*
 * Adds the command that prints a shell's completion script to standard output. The script is built
 * from the command tree at the moment the command runs, so commands registered after this one are
 * in it too.
 */
#include <fmt/format.h>

#include "base/quote.h"
#include "cli/commands.h"
#include "cli/completion_scripts.h"

namespace lumvex::cli {

void RegisterCompletionCommand(CommandTree& tree) {
  tree.Add(
      {.use = "completion [bash|zsh|fish|powershell]",
       .shortText = "Generate the autocompletion script for the specified shell",
       .example =
           "  source <(lumvex completion bash)\n  lumvex completion fish > ~/.config/fish/completions/lumvex.fish\n"
           "  lumvex completion powershell | Out-String | Invoke-Expression",
       .run = [&tree](CommandContext& context) -> Result<void> {
         // Without a shell name the command prints its own help and succeeds, rather than
         // reporting an error.
         if (context.args.empty()) {
           context.console.Out() << tree.Help("completion", context.console.Columns());
           return {};
         }
         // Only the first argument is read, and its spelling must match exactly: "Bash" ends in
         // the error below.
         const std::string& shell = context.args.front();
         if (shell == "bash") {
           context.console.Out() << BashCompletion(tree);
         } else if (shell == "zsh") {
           context.console.Out() << ZshCompletion(tree);
         } else if (shell == "fish") {
           context.console.Out() << FishCompletion(tree);
         } else if (shell == "powershell") {
           context.console.Out() << PowerShellCompletion(tree);
         } else {
           return Fail(fmt::format("unsupported shell {}: choose bash, zsh, fish or powershell", quote(shell)));
         }
         return {};
       },
       .arguments = {.words = {"bash", "fish", "powershell", "zsh"}}});
}

}  // namespace lumvex::cli
