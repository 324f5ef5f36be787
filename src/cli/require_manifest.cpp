#include <sys/stat.h>

#include <cerrno>

#include "cli/commands.h"

namespace lumvex::cli {

Result<void> requireManifest(CommandContext& context) {
  struct stat status {};
  if (::stat("./lumvex.toml", &status) == 0) return {};
  const int errnum = errno;
  if (errnum == ENOENT) {
    context.console.Out() << "No lumvex.toml in current directory\n";
    return Fail("no manifest");
  }
  return Fail(Error::FromErrno("stat ./lumvex.toml", errnum));
}

}  // namespace lumvex::cli
