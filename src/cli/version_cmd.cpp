/*
 * Prints the version, compiler, commit and build time fixed in the build constants; VersionText
 * formats them apart from the command, so other code can use the same text.
 */
#include <fmt/format.h>

#include "base/build_info.h"
#include "cli/commands.h"

namespace lumvex::cli {

std::string VersionText() {
  return fmt::format("Version: {}\nCompiler: {}\nGit commit: {}\nBuilt: {}\n", build::kVersion, build::kCompiler,
                     build::kCommit, build::kTime);
}

namespace {

Result<void> versionCmdExecutor(CommandContext& context) {
  context.console.Out() << VersionText();
  return {};
}

}  // namespace

void RegisterVersionCommand(CommandTree& tree) {
  tree.Add({.use = "version", .shortText = "Show the version and build of lumvex", .run = versionCmdExecutor});
}

}  // namespace lumvex::cli
