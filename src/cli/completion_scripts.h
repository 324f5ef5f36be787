#pragma once

#include <string>

#include "cli/command_tree.h"

namespace lumvex::cli {

// Shell completion scripts generated from the command tree, so every
// command and flag completes without editing a script.
std::string BashCompletion(const CommandTree& tree);
std::string ZshCompletion(const CommandTree& tree);
std::string FishCompletion(const CommandTree& tree);
std::string PowerShellCompletion(const CommandTree& tree);

}  // namespace lumvex::cli
