#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "install/apply.h"
#include "modrinth/client.h"

namespace lumvex::install {

// What a name given on the command line means in a project: the manifest
// entry it names, and the lock's package of that entry's project (for a
// local entry, the "local" or "url" package at its path). Either may be missing: a
// dependency has a package and no entry, an entry not resolved yet no
// package.
struct NamedEntry {
  std::string name;
  std::optional<std::string> entry;
  const project::Package* package = nullptr;
};

// Finds what each name means: a manifest entry by its name, or the entry
// and package of a project by its slug or project ID (slugs as the install
// record knows them, the unknown ones asked of the service only when a name
// matches nothing without them). A name that means nothing fails with
// "%q is not in lumvex.toml or lumvex.lock". The result points into
// `loaded`'s lock.
Result<std::vector<NamedEntry>> FindNamedEntries(std::stop_token stop, modrinth::Client& client,
                                                 const LoadedProject& loaded, const std::vector<std::string>& names);

// The error for a name that is a dependency and no manifest entry: which
// packages of the lock need it.
Error NotAnEntryError(const NamedEntry& named, const project::Lock& lock);

}  // namespace lumvex::install
