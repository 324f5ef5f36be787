#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "base/error.h"
#include "cli/command.h"

namespace lumvex::cli {

// Reads the flags of one command's words the way CLI11 will, and refuses in
// lumvex's own words, on one line naming the flag, what CLI11 would refuse
// in its own: a flag the command does not have, a flag without its value, a
// value given to a switch, a value the flag does not take (a word outside
// the command's `flagWords`, or text the option cannot convert). Returns
// the words with each value joined to its flag ("--limit=5"), so CLI11
// reads exactly what was checked. `command` is null for the root.
Result<std::vector<std::string>> CheckFlags(CLI::App& app, const Command* command, const std::string& commandName,
                                            const std::vector<std::string>& words);

// What a flag takes, in words: "no value", "one of a, b or c", or the
// option's type name ("a whole number from 0 to 100").
std::string FlagAccepts(const CLI::Option& option, const Command* command);

}  // namespace lumvex::cli
