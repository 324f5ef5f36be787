#include "base/files.h"
#include "cli/commands.h"

namespace lumvex::cli {

Result<void> requireManifest(CommandContext& context) {
  LUMVEX_TRY_ASSIGN(const bool exists, PathExists("./lumvex.toml"));
  if (exists) return {};
  context.console.Out() << "No lumvex.toml in current directory\n";
  context.console.NoteForFailure(std::string(kStartAProject));
  return Fail("no manifest");
}

}  // namespace lumvex::cli
