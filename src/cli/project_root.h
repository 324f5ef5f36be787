#pragma once

#include <optional>

#include "base/error.h"
#include "base/working_directory.h"
#include "prompt/console.h"

namespace lumvex::cli {

// For a command that works on a project: when the working directory holds
// no lumvex.toml but a folder above it does, that folder becomes the
// working directory for the rest of the run, and a line on the error stream
// says so (machine-read output stays clean). Nothing happens when the
// working directory is a project or no folder above it is one.
Result<std::optional<WorkingDirectoryScope>> enterEnclosingProject(prompt::Console& console);

}  // namespace lumvex::cli
