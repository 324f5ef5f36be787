#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex::cli {

// A project reference as typed on the command line, made ready for the
// lookup: the text to look up, and whether it came from a page address.
struct NormalizedReference {
  std::string text;
  bool fromPageAddress = false;
};

// Turns a reference into the text to look up. Project IDs, slugs and free
// text pass unchanged (trimmed); a project page address on `webHost` (with
// or without a scheme or "www.") gives its second path segment.
Result<NormalizedReference> normalizeModrinthReference(std::string_view reference, std::string_view webHost);

// A reference with the version it pins: "sodium@0.5.8" is sodium pinned to
// 0.5.8. The version follows the last "@" and holds no "/", so an address
// with a user name keeps its "@".
struct PinnedReference {
  std::string reference;
  std::string version;  // empty: no pin
};
PinnedReference splitPinnedVersion(std::string_view argument);

}  // namespace lumvex::cli
