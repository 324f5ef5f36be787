/*
 * Matches names against a project's ID, compared exactly, and its slug, compared with ASCII case
 * folded.
 */
#include "project/project_names.h"

#include "base/ascii.h"

namespace lumvex::project {

bool NamesProject(std::string_view name, std::string_view projectID, std::string_view slug) {
  return name == projectID || (!slug.empty() && AsciiEqualFold(name, slug));
}

bool EntryNamesProject(std::string_view name, const Dependency& entry, std::string_view projectID,
                       std::string_view slug) {
  // Tested first, so a local entry whose key equals the slug never matches.
  if (entry.IsLocal()) return false;
  return entry.ProjectID == projectID || NamesProject(name, projectID, slug);
}

}  // namespace lumvex::project
