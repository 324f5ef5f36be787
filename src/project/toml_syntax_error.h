#pragma once

#include <string>
#include <string_view>

#include <toml++/toml.h>

namespace lumvex::project {

// The message of a TOML syntax error in `text` (the file `name`): where it
// is, what is wrong in words a player can act on, and the parser's own
// description at the end for a bug report ("lumvex.toml:4:10: the quoted
// text is not closed on its line: error while parsing string: ...").
std::string TomlSyntaxError(std::string_view name, std::string_view text, const toml::parse_error& error);

}  // namespace lumvex::project
