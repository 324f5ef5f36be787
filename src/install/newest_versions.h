#pragma once

#include <map>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "modrinth/client.h"

namespace lumvex::install {

// What the service is asked for a file's newest version: the loaders a
// version may list (loadersOfKind, the platform's own first) and the version
// types (versionTypesWithin).
using versionFilter = std::pair<std::vector<std::string>, std::vector<std::string>>;

// The newest version of each file's project for Minecraft `minecraft`, by
// the file's SHA-512, asked in bulk for each filter's files. Where a
// platform runs other loaders' mods too (Quilt), the loaders are asked in
// turn, the next only for the files the one before had no version for, so
// a project's version for the platform's own loader wins over a newer one
// for another. Files the service has no such version for are left out.
Result<std::map<std::string, modrinth::Version>> newestVersions(
    std::stop_token stop, modrinth::Client& client, const std::map<versionFilter, std::vector<std::string>>& sha512s,
    const std::string& minecraft);

}  // namespace lumvex::install
