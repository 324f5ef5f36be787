/*
 * Looks for a project above the working directory and makes the nearest one the working directory.
 * The caller gets the scope that entered it, or nullopt when nothing changed.
 */
#include "cli/project_root.h"

#include <fmt/format.h>

#include "base/files.h"
#include "base/quote.h"
#include "project/manifest.h"

namespace lumvex::cli {

Result<std::optional<WorkingDirectoryScope>> enterEnclosingProject(prompt::Console& console) {
  LUMVEX_TRY_ASSIGN(const bool here, PathExists(project::kManifestPath));
  if (here) return std::nullopt;
  LUMVEX_TRY_ASSIGN(const std::filesystem::path start, CurrentDirectory());
  // Starts at the parent, since the working directory itself was checked above.
  for (std::filesystem::path dir = start.parent_path();; dir = dir.parent_path()) {
    // A folder that cannot be looked into ends the search, as the top does.
    const Result<bool> found = PathExists(dir / "lumvex.toml");
    if (!found) return std::nullopt;
    if (*found) {
      LUMVEX_TRY_ASSIGN(WorkingDirectoryScope scope, WorkingDirectoryScope::Enter(dir));
      console.Err() << fmt::format("Working on the project in {}.\n", PrintablePath(dir.string()));
      return std::optional<WorkingDirectoryScope>(std::move(scope));
    }
    // The root is its own parent; without this check the loop would never end there.
    if (dir == dir.parent_path()) return std::nullopt;
  }
}

}  // namespace lumvex::cli
