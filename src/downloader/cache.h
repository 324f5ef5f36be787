#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "downloader/stage.h"

namespace lumvex::downloader {

// One file the cache holds.
struct CacheEntry {
  std::string sha512;  // lower case
  std::filesystem::path path;
  std::int64_t size = 0;
  std::int64_t lastUsed = 0;  // seconds since 1970, UTC
};

// The user's cache of verified downloads, shared by every project: each file
// under its SHA-512, <root>/sha512/<2 hex>/<126 hex>, never under a name or
// an address, so one key is one content. An entry is written only from a
// verified download, through a temporary file renamed into place (two runs
// filling one entry write equal bytes), and hashed again whenever it is
// used, so a damaged or altered entry is never installed.
class Cache {
 public:
  explicit Cache(std::filesystem::path root) : root_(std::move(root)) {}

  // The user's cache (see UserCacheDirectory()).
  static Result<Cache> OpenUsers();

  const std::filesystem::path& Root() const { return root_; }
  // Whether a digest can be a key: 128 hexadecimal digits, either case.
  static bool IsKey(std::string_view sha512);
  // Where the entry of a key lies.
  std::filesystem::path EntryPath(std::string_view sha512) const;
  // Whether an entry for the key is there (its bytes are checked on use).
  bool Holds(std::string_view sha512) const;

  // Copies the entry of `download`'s digest into a ".lumvex-download-*"
  // file beside its destination, a reflink where the file system offers
  // one, hashed on the way. None when the cache holds no such entry, or
  // cannot read it; an entry whose bytes have another digest is removed,
  // said so in one line on `out`, and none returned. Errors are those of
  // the staging file.
  Result<std::optional<StagedFile>> Take(const Download& download, std::ostream& out) const;

  // Adds the verified file at `file` under its digest.
  Result<void> Store(std::string_view sha512, const std::filesystem::path& file) const;

  // Every entry, by key; leftovers of runs that were killed are not listed.
  Result<std::vector<CacheEntry>> List() const;
  // Whether the entry's bytes still have its digest; a file that cannot be
  // read is an error.
  Result<bool> Verify(const CacheEntry& entry) const;
  // Removes an entry.
  Result<void> Remove(const CacheEntry& entry) const;
  // Removes the temporary files that killed runs left, older than
  // `olderThan` (seconds since 1970); returns how many.
  Result<std::size_t> RemoveLeftovers(std::int64_t olderThan) const;

 private:
  std::filesystem::path root_;
};

}  // namespace lumvex::downloader
