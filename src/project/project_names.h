#pragma once

#include <string_view>

#include "project/dependency.h"

namespace lumvex::project {

// Whether `name` (a manifest entry's key, a name on the command line) names
// the project with this ID and slug: its ID exactly, or its slug in any
// letter case (the service finds a project by its slug whatever the case).
// An empty slug names nothing.
bool NamesProject(std::string_view name, std::string_view projectID, std::string_view slug);

// Whether the manifest entry `name` is remote and names the project: by its
// project_id, or by its name as above.
bool EntryNamesProject(std::string_view name, const Dependency& entry, std::string_view projectID,
                       std::string_view slug);

}  // namespace lumvex::project
