/*
 * Finds planned targets that hold files lumvex cannot account for, and moves previous content
 * aside under a free name. Ownership goes by content as well as path: a path the lock or the
 * record knows is still foreign once its bytes match none of the digests noted there.
 */
#include "install/foreign_files.h"

#include <fmt/format.h>

#include "base/files.h"
#include "project/paths.h"

namespace lumvex::install {
namespace {

constexpr std::string_view kKeptSuffix = ".lumvex-old";

// Whether the lock or the record holds the file at `path` with the digest
// it has now.
Result<bool> givenToLumvex(const std::string& path, const project::Lock& lock, const project::InstallRecord& record,
                           digestsAhead& digests) {
  std::vector<std::string> known;
  if (const project::Package* package = lock.FindPath(path)) known.push_back(package->SHA512);
  for (const project::InstalledFile& file : record.Files) {
    if (file.Path == path) known.push_back(file.SHA512);
  }
  // The lock and the record may note different digests for one path, and a match with either is
  // enough. A path in neither leaves the list empty and gives false.
  for (const std::string& digest : known) {
    LUMVEX_TRY_ASSIGN(const bool matches, digests.Matches(path, digest));
    if (matches) return true;
  }
  return false;
}

}  // namespace

Result<std::string> KeptName(const std::string& path) {
  for (int n = 1;; ++n) {
    // With "a.jar.lumvex-old" and "a.jar.lumvex-old-2" both taken, n reaches 3 and the result is
    // "a.jar.lumvex-old-3".
    std::string name = n == 1 ? path + std::string(kKeptSuffix) : fmt::format("{}{}-{}", path, kKeptSuffix, n);
    LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(name));
    if (kind == EntryKind::Missing) return name;
  }
}

Result<std::string> KeepReplaced(const std::string& backup, const std::string& target) {
  LUMVEX_TRY_ASSIGN(std::string kept, KeptName(target));
  LUMVEX_TRY(RenameAsNew(backup, kept));
  return kept;
}

Result<std::vector<std::string>> FindForeignFiles(const std::vector<PackagePlan>& plans, const project::Lock& lock,
                                                  const project::InstallRecord& record, digestsAhead& digests) {
  std::vector<std::string> foreign;
  for (const PackagePlan& plan : plans) {
    // A plan without a download replaces nothing, so its target needs no look.
    if (!plan.Download) continue;
    const std::string& path = plan.Path;
    LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(path));
    if (kind == EntryKind::Missing) continue;
    LUMVEX_TRY_ASSIGN(const bool owned, givenToLumvex(path, lock, record, digests));
    if (!owned) foreign.push_back(path);
  }
  return foreign;
}

}  // namespace lumvex::install
