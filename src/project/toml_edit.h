#pragma once

#include <string>

#include "base/error.h"
#include "project/toml_reader.h"
#include "project/toml_writer.h"

namespace lumvex::project {

// The text of `source`, which reads as the document `before`, edited in place
// so that it reads as `after`: a changed value is replaced where it stands, a
// new key becomes a line of its table, a dropped key's line goes, and a table
// the file lacks is appended as a section. Both documents are laid out by the
// same model, so texts that are equal mean values that are equal. Fails,
// saying where, when a change cannot be made in place.
Result<std::string> EditTomlText(const TomlSource& source, const TomlTable& before, const TomlTable& after);

}  // namespace lumvex::project
