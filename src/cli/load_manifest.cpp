/*
 * Loads the manifest and sends its unknown-name warnings to the error stream, which keeps them out
 * of the command's output.
 */
#include "cli/commands.h"
#include "project/manifest_warnings.h"

namespace lumvex::cli {

Result<project::Manifest> loadManifest(CommandContext& context) {
  LUMVEX_TRY_ASSIGN(project::Manifest manifest, project::LoadManifest());
  for (const std::string& warning : project::UnknownNameWarnings(manifest)) context.console.Err() << warning << "\n";
  return manifest;
}

}  // namespace lumvex::cli
