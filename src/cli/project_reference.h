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

}  // namespace lumvex::cli
