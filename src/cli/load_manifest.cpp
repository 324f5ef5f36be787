#include "cli/commands.h"
#include "project/manifest_warnings.h"
#include "project/targets.h"

namespace lumvex::cli {

Result<project::Manifest> loadManifest(CommandContext& context) {
  LUMVEX_TRY_ASSIGN(project::Manifest manifest, project::LoadManifest());
  LUMVEX_TRY(project::CheckTargets(manifest.Project));
  for (const std::string& warning : project::UnknownNameWarnings(manifest)) context.console.Err() << warning << "\n";
  return manifest;
}

}  // namespace lumvex::cli
