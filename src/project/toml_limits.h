#pragma once

#include <cstddef>
#include <string_view>

#include "base/error.h"

namespace lumvex::project {

// How deep tables and values may nest: a table header's keys, a dotted
// key's parts and every array or inline table around a value add one. The
// TOML library descends once per level, so an unbounded text could exhaust
// the stack; lumvex's own files nest four deep.
inline constexpr std::size_t kMaxTomlNesting = 64;
// The longest `[table]` or `[[array]]` header, brackets included.
inline constexpr std::size_t kMaxTomlHeaderLength = 1024;

// Refuses a TOML text that nests deeper or has a longer header than the
// limits, before any parser sees it: "<name>:<line>:<column>: ...". Strings
// and comments are skipped as TOML reads them; anything else malformed is
// left for the parser to report.
Result<void> CheckTomlLimits(std::string_view text, std::string_view name);

}  // namespace lumvex::project
