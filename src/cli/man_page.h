#pragma once

#include <string>

#include "cli/command_tree.h"

namespace lumvex::cli {

// The manual page lumvex(1) in roff: the root's help, then every command's
// help as `lumvex help <command>` prints it, then the exit codes, the files
// and the environment. Built from the tree, so it says what --help says.
std::string ManPage(const CommandTree& tree);

}  // namespace lumvex::cli
