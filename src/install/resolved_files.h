#pragma once

#include <string_view>

#include "install/apply.h"
#include "project/install_record.h"

namespace lumvex::install {

// What the install record keeps of the manifest and lock texts a run that
// resolved the one into the other writes.
project::ResolvedFiles ResolvedFilesOf(std::string_view manifestText, std::string_view lockText);

// Whether lumvex.toml and lumvex.lock still hold the bytes the record says
// the last run on this machine that resolved them left: then resolving the
// manifest again would give the lock, which a run without the network may
// take as proven.
bool LockResolvesManifest(const LoadedProject& loaded);

}  // namespace lumvex::install
