#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "base/error.h"

namespace lumvex::jarmeta {

// The entries of a zip archive that are wanted, by name, each read whole.
using EntryTexts = std::map<std::string, std::string>;

// Whether the bytes start as a zip archive does (a local file header, or the
// end record of an empty archive).
bool HasZipSignature(std::string_view start);

// Reads the named entries of the zip archive at `path` through its central
// directory, nothing else of it; a name it does not hold is left out. Fails
// on a damaged archive and on an entry of more than `limit` bytes.
Result<EntryTexts> ReadZipEntries(const std::filesystem::path& path, const std::set<std::string>& names,
                                  std::int64_t limit);
// The same for an archive held in memory (a jar bundled in another); `name`
// names it in errors.
Result<EntryTexts> ReadZipEntries(std::string_view bytes, const std::string& name, const std::set<std::string>& names,
                                  std::int64_t limit);

}  // namespace lumvex::jarmeta
