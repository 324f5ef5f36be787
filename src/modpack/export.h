#pragma once

#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "modrinth/client.h"
#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::modpack {

struct ExportOptions {
  std::string output;  // empty: "<name>-<version>.mrpack" made safe for a file name
  std::string packVersion = "1.0.0";
  // Files and folders of the project to carry in "overrides/" as well.
  std::vector<std::string> includes;
};

struct ExportSummary {
  std::string output;
  std::size_t downloads = 0;  // files of the index
  std::size_t overrides = 0;  // files carried in "overrides/"
};

// Writes the project as a Modrinth pack: every "modrinth" package of the
// lock as a file of the index (the file on disk must still have the digest
// the lock records; its version, asked of the service in bulk, gives the
// download address and the sides), every "local" package and every file of
// the includes in "overrides/" at its path. The pack is written through a
// temporary file beside the output and renamed over it.
Result<ExportSummary> ExportPack(std::stop_token stop, modrinth::Client& client, const project::Manifest& manifest,
                                 const project::Lock& lock, const ExportOptions& options);

// "<name>-<version>.mrpack" with every byte a file name should not hold
// (anything but ASCII letters, digits, ".", "_" and "-") made "-".
std::string PackFileName(std::string_view name, std::string_view version);

}  // namespace lumvex::modpack
