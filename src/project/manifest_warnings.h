#pragma once

#include <string>
#include <vector>

#include "project/manifest.h"

namespace lumvex::project {

// One line for every key and table of the file the manifest was read from
// that lumvex does not know, in file order, with the known name it is
// closest to: "lumvex.toml:7: unknown table [depenencies]; did you mean
// [dependencies]?". They stay in the file; a manifest made from scratch has
// none.
std::vector<std::string> UnknownNameWarnings(const Manifest& manifest);

}  // namespace lumvex::project
