#pragma once

#include <string_view>

#include "base/error.h"

namespace lumvex::downloader {

// Checks a download address of a pack: it must be https on one of the hosts
// Modrinth allows in published packs (cdn.modrinth.com, github.com,
// raw.githubusercontent.com, gitlab.com), or have the scheme and host of
// the API address lumvex was built with, so a build against a local
// service can import packs that service serves. No user name or password
// may ride in it.
Result<void> CheckDownloadURL(std::string_view url);

}  // namespace lumvex::downloader
