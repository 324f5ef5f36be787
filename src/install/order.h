#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "modrinth/client.h"
#include "project/manifest.h"

namespace lumvex::install {

// The requested project IDs without repeats, each before the requested
// projects that its chosen version requires, so that a version pinned by one
// requested project on another is seen before that one is chosen on its own.
// IDs that require each other keep their given order.
Result<std::vector<std::string>> orderRequestedProjects(std::stop_token stop, modrinth::Client& client,
                                                        const project::Manifest& manifest,
                                                        const std::vector<std::string>& projectIDs);

// The counting walk on its own: `requirements[i]` lists the positions in `ids`
// that the project at position i requires.
std::vector<std::string> orderByRequirements(const std::vector<std::string>& ids,
                                             const std::vector<std::vector<std::size_t>>& requirements);

}  // namespace lumvex::install
