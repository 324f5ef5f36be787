#pragma once

#include <optional>
#include <string_view>

namespace lumvex::project {

// Where a locked package comes from, which decides what lumvex may do with
// it.
enum class Source {
  // A version of a Modrinth project: chosen by the resolver, updated, and
  // fetched again from the service.
  Modrinth,
  // The user's own file: never fetched, replaced or updated.
  Local,
  // A file from an address outside the service (a pack's download on
  // github.com, say): fetched again from that address, verified by its
  // digest, never updated.
  Url,
};

// The source's name in lumvex.lock: "modrinth", "local" or "url".
std::string_view SourceName(Source source);
// The source of a name in lumvex.lock; none for a name it does not know.
std::optional<Source> SourceNamed(std::string_view name);

}  // namespace lumvex::project
