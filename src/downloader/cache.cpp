/*
 * Stores verified downloads under their SHA-512 and hands out checked copies of them. Store links
 * or copies a file in under a temporary name and renames it; Take copies an entry out while
 * hashing it, and treats a missing, unreadable or damaged one as a miss so that the caller can
 * download instead. Listing and cleaning share one walk over the shard folders and tell entries
 * from leftovers by file name.
 */
#include "downloader/cache.h"

#include <fmt/format.h>

#include <functional>
#include <vector>

#include "base/ascii.h"
#include "base/cache_storage.h"
#include "base/files.h"
#include "base/quote.h"
#include "base/temp_file.h"
#include "base/temp_names.h"
#include "downloader/file_copy.h"
#include "downloader/sha512.h"

namespace lumvex::downloader {
namespace {

// SHA-512 has 512 bits at 4 bits per hex digit, which makes 128. The first two digits name the
// folder and the other 126 the file.
constexpr std::size_t kDigestLength = 128;
constexpr std::size_t kShardLength = 2;

// Calls `visit` with the path of every file in the shard folders of the
// cache at `root` and what its key would be (shard and name together).
Result<void> walkShards(const std::filesystem::path& root,
                        const std::function<Result<void>(const std::filesystem::path&, const std::string&)>& visit) {
  const std::filesystem::path top = root / "sha512";
  LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(top));
  // Anything but a directory here counts as an empty cache, not as an error.
  if (kind != EntryKind::Directory) return {};
  LUMVEX_TRY_ASSIGN(const std::vector<std::string> shards, ListDirectory(top));
  for (const std::string& shard : shards) {
    if (shard.size() != kShardLength) continue;
    LUMVEX_TRY_ASSIGN(const EntryKind shardKind, Inspect(top / shard));
    if (shardKind != EntryKind::Directory) continue;
    LUMVEX_TRY_ASSIGN(const std::vector<std::string> names, ListDirectory(top / shard));
    // The names are collected before the first visit, so a visitor may remove the file it is
    // given. The first error from a visitor ends the walk.
    for (const std::string& name : names) LUMVEX_TRY(visit(top / shard / name, shard + name));
  }
  return {};
}

}  // namespace

Result<Cache> Cache::OpenUsers() {
  LUMVEX_TRY_ASSIGN(std::filesystem::path root, UserCacheDirectory());
  return Cache(std::move(root));
}

bool Cache::IsKey(std::string_view sha512) { return IsHexDigest(sha512, kDigestLength); }

std::filesystem::path Cache::EntryPath(std::string_view sha512) const {
  // Lower case gives both spellings of a digest one path: "AB12..." lies at ab/12... Check IsKey
  // before calling, as substr throws on a digest shorter than two characters.
  const std::string key = AsciiLower(sha512);
  return root_ / "sha512" / key.substr(0, kShardLength) / key.substr(kShardLength);
}

bool Cache::Holds(std::string_view sha512) const {
  if (!IsKey(sha512)) return false;
  const auto kind = Inspect(EntryPath(sha512));
  // A failed look counts as not held.
  return kind && *kind == EntryKind::RegularFile;
}

Result<std::optional<StagedFile>> Cache::Take(const Download& download, std::ostream& out) const {
  // Also covers a download without a usable digest, since Holds refuses what is not a key.
  if (!Holds(download.expectedSHA512)) return std::nullopt;
  const std::filesystem::path entry = EntryPath(download.expectedSHA512);
  auto source = OpenRegularFile(entry);
  if (!source) return std::nullopt;
  const std::filesystem::path dir = DirectoryOf(download.destination);
  LUMVEX_TRY(MakeDirectories(dir));
  LUMVEX_TRY_ASSIGN(TempFile staged, TempFile::Create(dir, TempKind::Download, TempFile::kUserFileMode));
  SHA512Hasher hasher;
  if (auto copied = CopyHashing(*source, entry, staged, &hasher); !copied) {
    // A read error is the cache's trouble and becomes a miss. A write error concerns the staging
    // file, so it is returned.
    if (copied.error().reading) return std::nullopt;
    return Fail(std::move(copied.error().error));
  }
  LUMVEX_TRY(staged.Close());
  std::string digest = hasher.HexDigest();
  // The digest is taken from the bytes as they were copied, so it vouches for the staged file
  // itself and not for a separate, earlier read of the entry.
  if (!SameDigest(digest, download.expectedSHA512)) {
    (void)RemoveFile(entry);
    out << fmt::format("The cached copy of {} was damaged and is removed; downloading it again.\n",
                       Printable(std::filesystem::path(download.destination).filename().string()));
    return std::nullopt;
  }
  // The time of last use orders the entries for pruning.
  (void)MarkUsed(entry);
  return StagedFile(download.destination, std::move(staged), std::move(digest));
}

Result<void> Cache::Store(std::string_view sha512, const std::filesystem::path& file) const {
  // Without a proper key there is nowhere to put the file; that is skipped without an error.
  if (!IsKey(sha512)) return {};
  const std::filesystem::path entry = EntryPath(sha512);
  // The root is made first and by itself, so that it is private; the next call then adds the
  // folders below it.
  LUMVEX_TRY(MakePrivateDirectory(root_));
  LUMVEX_TRY(MakeDirectories(entry.parent_path()));
  // A second name for the verified file costs no copy and adds nothing for
  // the run's flush to write. Entries are hashed whenever they are used, so
  // one that changes with the installed file is caught then.
  const std::filesystem::path linked =
      entry.parent_path() / (std::string(TempPrefix(TempKind::CacheEntry)) + RandomSuffix());
  // A hard link cannot be made over an existing name, so it gets a random temporary one and the
  // rename puts it in place. If linking fails for whatever reason, the copy below is tried.
  if (HardLink(file, linked)) {
    auto renamed = Rename(linked, entry);
    if (!renamed) (void)RemoveFile(linked);
    return renamed;
  }
  // Another file system: a copy.
  LUMVEX_TRY_ASSIGN(const FileDescriptor source, OpenRegularFile(file));
  LUMVEX_TRY_ASSIGN(TempFile copy, TempFile::Create(entry.parent_path(), TempKind::CacheEntry));
  // No hasher is passed, as the digest is not needed here.
  if (auto copied = CopyHashing(source, file, copy, nullptr); !copied) return Fail(std::move(copied.error().error));
  return copy.CommitOver(entry);
}

Result<std::vector<CacheEntry>> Cache::List() const {
  std::vector<CacheEntry> entries;
  const auto listEntry = [&](const std::filesystem::path& path, const std::string& key) -> Result<void> {
    // Temporary names fail the key test. Upper-case names are passed over as well, because
    // EntryPath never leads to them.
    if (!IsKey(key) || key != AsciiLower(key)) return {};
    LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(path));
    if (kind != EntryKind::RegularFile) return {};
    LUMVEX_TRY_ASSIGN(const FileInfo info, InfoOf(path));
    // The modification time serves as time of last use, which Take renews through MarkUsed.
    entries.push_back({.sha512 = key, .path = path, .size = info.size, .lastUsed = info.modified});
    return {};
  };
  LUMVEX_TRY(walkShards(root_, listEntry));
  return entries;
}

Result<bool> Cache::Verify(const CacheEntry& entry) const {
  LUMVEX_TRY_ASSIGN(const std::string digest, SHA512(entry.path.string()));
  return SameDigest(digest, entry.sha512);
}

Result<void> Cache::Remove(const CacheEntry& entry) const { return RemoveFile(entry.path); }

Result<std::size_t> Cache::RemoveLeftovers(std::int64_t olderThan) const {
  std::size_t removed = 0;
  const auto removeLeftover = [&](const std::filesystem::path& path, const std::string&) -> Result<void> {
    if (!path.filename().string().starts_with(TempPrefix(TempKind::CacheEntry))) return {};
    LUMVEX_TRY_ASSIGN(const FileInfo info, InfoOf(path));
    // Newer files stay, since a running command may still be writing them. The limit itself is
    // kept: with olderThan 1000, a file from 999 goes and one from 1000 stays.
    if (info.modified >= olderThan) return {};
    LUMVEX_TRY(RemoveFile(path));
    ++removed;
    return {};
  };
  LUMVEX_TRY(walkShards(root_, removeLeftover));
  return removed;
}

}  // namespace lumvex::downloader
