#include "cli/commands.h"
#include "project/manifest_warnings.h"
#include "project/targets.h"

namespace lumvex::cli {

Result<project::Manifest> loadManifest(CommandContext& context) {
  Result<project::Manifest> loaded = project::LoadManifest();
  // Commands without the pre-run check (scan) end here outside a project.
  if (!loaded && loaded.error().IsNotExist()) context.console.NoteForFailure(std::string(kStartAProject));
  LUMVEX_TRY_ASSIGN(project::Manifest manifest, std::move(loaded));
  LUMVEX_TRY(project::CheckTargets(manifest.Project));
  for (const std::string& warning : project::UnknownNameWarnings(manifest)) context.console.Err() << warning << "\n";
  return manifest;
}

}  // namespace lumvex::cli
