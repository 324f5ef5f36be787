/*
 * Pairs each given name with a manifest entry, a locked package or both. FindNamedEntries starts
 * with the slugs of the install record and runs find on the names in order. The first name left
 * without a package triggers one lookup of the missing slugs, and the enlarged map serves that
 * name again and those after it. A name that still means nothing ends the whole call with an
 * error, so callers get a result for every name or none.
 */
#include "install/named_entries.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/ascii.h"
#include "base/closest_name.h"
#include "base/quote.h"
#include "install/project_slugs.h"
#include "project/paths.h"
#include "project/project_names.h"

namespace lumvex::install {
namespace {

// An entry's own name wins over a project's slug or ID, so the manifest keys are tried before the
// lock. The package may be null in a result; nullopt means that neither an entry nor a package
// matched.
std::optional<NamedEntry> find(const std::string& name, const LoadedProject& loaded, const SlugMap& slugs) {
  const project::Lock& lock = loaded.lock.lock;
  const auto& entries = loaded.manifest.Dependencies;
  if (entries) {
    if (const auto entry = entries->find(name); entry != entries->end()) {
      return NamedEntry{name, name, lock.FindEntry(name, entry->second, slugs)};
    }
  }
  const project::Package* package = lock.FindNamed(name, slugs);
  if (!entries) {
    if (package == nullptr) return std::nullopt;
    return NamedEntry{name, std::nullopt, package};
  }
  for (const auto& [key, entry] : *entries) {
    // Without a package there is no project to compare, but a remote entry that states the name as
    // its project ID still matches, with a null package.
    const bool namesIt = package != nullptr ? project::EntryNamesProject(key, entry, package->ProjectID,
                                                                         slugOf(slugs, package->ProjectID))
                                            : entry.IsRemote() && entry.ProjectID == name;
    if (namesIt) return NamedEntry{name, key, package};
  }
  if (package == nullptr) return std::nullopt;
  return NamedEntry{name, std::nullopt, package};
}

// A name that is neither an entry nor a package, with the entry it may be
// a slip for.
Error notFound(const std::string& name, const LoadedProject& loaded) {
  std::string message = fmt::format("{} is not in lumvex.toml or lumvex.lock", quote(name));
  std::vector<std::string_view> entries;
  if (loaded.manifest.Dependencies) {
    for (const auto& [key, entry] : *loaded.manifest.Dependencies) entries.push_back(key);
  }
  if (const auto closest = ClosestName(name, entries)) message += fmt::format("; did you mean {}?", quote(*closest));
  return Error(std::move(message));
}

}  // namespace

Result<std::vector<NamedEntry>> FindNamedEntries(std::stop_token stop, modrinth::Client& client,
                                                 const LoadedProject& loaded, const std::vector<std::string>& names) {
  const std::vector<std::string> ids = lockedProjectIDs(loaded.lock.lock);
  SlugMap slugs = recordedSlugs(loaded.record.record, ids);
  bool askedService = false;
  std::vector<NamedEntry> found;
  for (const std::string& name : names) {
    auto named = find(name, loaded, slugs);
    // An entry found without its package is tried again too, since FindEntry also matches by slug.
    if ((!named || !named->package) && !askedService) {
      // The record may not know every slug: a lock from elsewhere.
      LUMVEX_TRY(lookUpMissingSlugs(stop, client, ids, slugs));
      askedService = true;
      named = find(name, loaded, slugs);
    }
    if (!named) return Fail(notFound(name, loaded));
    found.push_back(std::move(*named));
  }
  return found;
}

// Needs a non-null `named.package`, which is read unchecked.
Error NotAnEntryError(const NamedEntry& named, const project::Lock& lock) {
  std::vector<std::string> needing;
  for (const project::Package* dependent : lock.Dependents(named.package->ProjectID)) {
    needing.push_back(quote(dependent->Name));
  }
  // Sorted so that the message does not depend on the order of the lock.
  std::ranges::sort(needing);
  if (needing.empty()) return Error(fmt::format("{} is not in lumvex.toml", quote(named.name)));
  return Error(fmt::format("{} is not in lumvex.toml: {} {} it", quote(named.name), fmt::join(needing, ", "),
                           needing.size() == 1 ? "needs" : "need"));
}

}  // namespace lumvex::install
