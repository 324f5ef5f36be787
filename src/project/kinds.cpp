/*
 * Looks a kind up by its exact key; null when none matches.
 */
#include "project/kinds.h"

#include <algorithm>

namespace lumvex::project {

const Kind* FindKind(std::string_view key) {
  const auto match = std::ranges::find(kKinds, key, &Kind::key);
  return match == kKinds.end() ? nullptr : *match;
}

}  // namespace lumvex::project
