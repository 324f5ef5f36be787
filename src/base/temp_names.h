#pragma once

#include <string_view>

namespace lumvex {

// The kinds of temporary file lumvex makes, each named "<prefix><random
// suffix>" beside its target. The writers take their names from here and
// recovery knows a leftover by this one list.
enum class TempKind {
  Download,    // ".lumvex-download-": a downloaded or unpacked file before it takes its place
  Metadata,    // ".lumvex-metadata-": a project file, the journal or a pack being written
  Backup,      // ".lumvex-backup-": what a run replaces or removes, until the run is over
  CacheEntry,  // ".lumvex-cache-": an entry of the download cache being stored
};

std::string_view TempPrefix(TempKind kind);

// Whether the file name `name` is one of lumvex's temporary files, of any
// kind: it starts with ".lumvex-".
bool IsTemporaryName(std::string_view name);

// Whether the file name `name` is a temporary file no run needs once it
// has ended (a download or a file being written), which recovery removes.
// A backup is not: the journal says what becomes of it.
bool IsLeftover(std::string_view name);

}  // namespace lumvex
