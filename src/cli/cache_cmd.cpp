/*
 * Lists, verifies, prunes and clears the user's download cache, one action per run. The executor
 * checks the arguments and flags, opens the cache and passes it to the function for the action
 * named by the first argument. Those functions take a snapshot of the entries with List and work
 * through it, so their totals describe the cache as it was at that moment. A failed removal ends
 * the action at once, and entries removed before it stay removed.
 */
#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <optional>

#include "base/ascii.h"
#include "base/local_time.h"
#include "base/quote.h"
#include "cli/commands.h"
#include "downloader/cache.h"

namespace lumvex::cli {
namespace {

constexpr double kBytesPerMiB = 1048576.0;
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
// A temporary entry file this old belongs to no run any more.
constexpr std::int64_t kLeftoverAge = kSecondsPerDay;

struct CacheFlags {
  std::string maxSize;
  std::string olderThan;
};

// Two decimals are always shown: 1572864 bytes become "1.50 MiB", and anything under about 5 KiB
// shows as "0.00 MiB".
std::string mib(std::int64_t bytes) { return fmt::sprintf("%.2f MiB", static_cast<double>(bytes) / kBytesPerMiB); }

std::string files(std::size_t count) { return fmt::format("{} file{}", count, count == 1 ? "" : "s"); }

std::int64_t totalSize(const std::vector<downloader::CacheEntry>& entries) {
  std::int64_t total = 0;
  for (const downloader::CacheEntry& entry : entries) total += entry.size;
  return total;
}

// A size as the plan shows them: a number of MiB, or with its unit (KiB,
// MiB, GiB).
Result<std::int64_t> parseSize(std::string_view text) {
  // Drops trailing spaces. For text that is empty or all spaces find_last_not_of gives npos, and
  // npos + 1 wraps to 0, so the result is empty and from_chars reports an error for it below.
  const std::string_view trimmed = text.substr(0, text.find_last_not_of(' ') + 1);
  double number = 0;
  // Parsing stops at the first character that is not part of the number, and the rest is taken as
  // the unit. "2GiB" gives 2 and "gib", so 2 * 1073741824 = 2147483648 bytes; "1.5 KiB" gives
  // 1536. Leading spaces are not skipped, so " 2GiB" is refused.
  const auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
  std::string unit = AsciiLower(std::string_view(end, trimmed.data() + trimmed.size()));
  unit.erase(0, unit.find_first_not_of(' '));
  // Zero stands for an unknown unit; it is replaced only when one of the tests below matches.
  double scale = 0;
  if (unit.empty() || unit == "mib") scale = kBytesPerMiB;
  if (unit == "kib") scale = 1024.0;
  if (unit == "gib") scale = 1024.0 * kBytesPerMiB;
  // from_chars also accepts "inf" and "nan", which is why a finite number is asked for besides a
  // successful parse.
  if (ec != std::errc() || end == trimmed.data() || scale == 0 || number < 0 || !std::isfinite(number)) {
    return Fail(fmt::format("invalid size {}: give a number of MiB, or one with KiB, MiB or GiB", quote(text)));
  }
  return static_cast<std::int64_t>(number * scale);
}

// Accepts whole days only: the number must use up the entire text, so "90d" and "1.5" are refused.
// The upper bound keeps the caller's product small, at most 100000 * 86400 = 8640000000 seconds,
// which needs the 64-bit type.
Result<std::int64_t> parseDays(std::string_view text) {
  std::int64_t days = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), days);
  if (ec != std::errc() || end != text.data() + text.size() || days < 0 || days > 100000) {
    return Fail(fmt::format("invalid number of days {}", quote(text)));
  }
  return days;
}

// The local day of a time of last use.
std::string usedOn(std::int64_t when) {
  const std::tm day = LocalTime(static_cast<std::time_t>(when));
  // std::tm counts years from 1900 and months from 0, hence the two additions.
  return fmt::format("{:04}-{:02}-{:02}", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
}

Result<void> listEntries(CommandContext& context, const downloader::Cache& cache) {
  LUMVEX_TRY_ASSIGN(const std::vector<downloader::CacheEntry> entries, cache.List());
  std::ostream& out = context.console.Out();
  for (const downloader::CacheEntry& entry : entries) {
    out << fmt::format("{}  {:>12}  used {}\n", entry.sha512, mib(entry.size), usedOn(entry.lastUsed));
  }
  out << fmt::format("{}, {} in {}\n", files(entries.size()), mib(totalSize(entries)),
                     PrintablePath(cache.Root().string()));
  return {};
}

Result<void> verifyEntries(CommandContext& context, const downloader::Cache& cache) {
  LUMVEX_TRY_ASSIGN(const std::vector<downloader::CacheEntry> entries, cache.List());
  std::size_t damaged = 0;
  for (const downloader::CacheEntry& entry : entries) {
    // Verify has three outcomes: an error ends the command, true leaves the entry alone, and false
    // marks damage. Only the last leads to a removal, so a file that could not be checked is not
    // deleted as damaged.
    LUMVEX_TRY_ASSIGN(const bool intact, cache.Verify(entry));
    if (intact) continue;
    LUMVEX_TRY(cache.Remove(entry));
    context.console.Out() << fmt::format("Removed {}: its bytes no longer have that digest.\n", entry.sha512);
    ++damaged;
  }
  context.console.Out() << fmt::format("Verified {}; {} damaged and removed.\n", files(entries.size()), damaged);
  return {};
}

// Least recently used first: the entries past the age limit, then the
// oldest until what is left fits in the size limit.
Result<void> pruneEntries(CommandContext& context, const downloader::Cache& cache, const CacheFlags& flags) {
  // Without a limit there is nothing to measure entries against, so the command fails here before
  // it lists or removes anything.
  if (flags.maxSize.empty() && flags.olderThan.empty()) return Fail("prune needs --max-size or --older-than");
  std::optional<std::int64_t> maxSize;
  std::optional<std::int64_t> oldestKept;
  if (!flags.maxSize.empty()) {
    LUMVEX_TRY_ASSIGN(maxSize, parseSize(flags.maxSize));
  }
  if (!flags.olderThan.empty()) {
    LUMVEX_TRY_ASSIGN(const std::int64_t days, parseDays(flags.olderThan));
    // The cutoff is a point in time: 90 days give now minus 7776000 seconds. With 0 days it is the
    // present second, so entries last used before it go.
    oldestKept = static_cast<std::int64_t>(std::time(nullptr)) - days * kSecondsPerDay;
  }
  LUMVEX_TRY_ASSIGN(std::vector<downloader::CacheEntry> entries, cache.List());
  // The early break in the loop below depends on this ascending order. Entries last used in the
  // same second keep the order List gave them.
  std::ranges::stable_sort(entries, {}, &downloader::CacheEntry::lastUsed);
  std::int64_t kept = totalSize(entries);
  std::size_t removed = 0;
  std::int64_t freed = 0;
  // With a limit of 100 and sizes 60, 50 and 30, oldest first, `kept` starts at 140; removing the
  // 60 brings it to 80 and the loop stops at the 50. Stopping is right because later entries are
  // no older and `kept` no longer changes, so neither test could become true for them.
  for (const downloader::CacheEntry& entry : entries) {
    // Both comparisons are strict: an entry used exactly at the cutoff stays, and so does a cache
    // exactly as large as the limit. A limit that was not given never applies.
    const bool tooOld = oldestKept && entry.lastUsed < *oldestKept;
    const bool tooMuch = maxSize && kept > *maxSize;
    if (!tooOld && !tooMuch) break;
    LUMVEX_TRY(cache.Remove(entry));
    kept -= entry.size;
    freed += entry.size;
    ++removed;
  }
  // Runs even if no entry was removed. Younger temporary files are left, as another run may still
  // be writing them.
  LUMVEX_TRY(cache.RemoveLeftovers(static_cast<std::int64_t>(std::time(nullptr)) - kLeftoverAge));
  context.console.Out() << fmt::format("Removed {} ({}); {} ({}) kept.\n", files(removed), mib(freed),
                                       files(entries.size() - removed), mib(kept));
  return {};
}

Result<void> clearEntries(CommandContext& context, const downloader::Cache& cache) {
  LUMVEX_TRY_ASSIGN(const std::vector<downloader::CacheEntry> entries, cache.List());
  for (const downloader::CacheEntry& entry : entries) LUMVEX_TRY(cache.Remove(entry));
  LUMVEX_TRY(cache.RemoveLeftovers(static_cast<std::int64_t>(std::time(nullptr)) - kLeftoverAge));
  // `entries` still holds the sizes read before the removals, which is what makes this total
  // available now.
  context.console.Out() << fmt::format("Removed {} ({}).\n", files(entries.size()), mib(totalSize(entries)));
  return {};
}

Result<void> cacheCmdExecutor(CommandContext& context, const CacheFlags& flags) {
  // front() relies on the command's minArgs of 1, which CommandTree checks before it calls the
  // handler.
  const std::string& action = context.args.front();
  if (context.args.size() > 1) return Fail(fmt::format("cache {} takes no further arguments", action));
  const bool prunes = action == "prune";
  // Limits given with another action are refused rather than ignored, so that "clear --older-than
  // 90" does not empty the whole cache.
  if (!prunes && (!flags.maxSize.empty() || !flags.olderThan.empty())) {
    return Fail("--max-size and --older-than go with prune");
  }
  // Opened here and not through context.services, so that a cache that cannot be opened gives an
  // error with its reason instead of a null pointer.
  LUMVEX_TRY_ASSIGN(const downloader::Cache cache, downloader::Cache::OpenUsers());
  if (action == "dir") {
    context.console.Out() << PrintablePath(cache.Root().string()) << '\n';
    return {};
  }
  if (action == "list") return listEntries(context, cache);
  if (action == "verify") return verifyEntries(context, cache);
  if (prunes) return pruneEntries(context, cache, flags);
  if (action == "clear") return clearEntries(context, cache);
  return Fail(fmt::format("unknown cache action {}: use dir, list, verify, prune or clear", quote(action)));
}

}  // namespace

// Sets no pre-run check, so CommandTree does not look for a project and the command works in any
// folder. The action words offered for completion repeat those the executor tests for; a new
// action has to be added in both places.
void RegisterCacheCommand(CommandTree& tree) {
  auto flags = std::make_shared<CacheFlags>();
  CLI::App& app =
      tree.Add({.use = "cache dir|list|verify|prune|clear",
                .shortText = "Show or tidy the download cache",
                .longText = "Every file lumvex downloads and verifies is kept in the user's download cache, by its "
                            "SHA-512, and installed from there the next time any project needs it.\n"
                            "dir prints the cache's folder, list its files, verify hashes each again and removes "
                            "the damaged ones, prune removes the least recently used, clear removes them all.",
                .example = "  lumvex cache list\n  lumvex cache prune --max-size 2GiB\n"
                           "  lumvex cache prune --older-than 90\n  lumvex cache clear",
                .minArgs = 1,
                .run = [flags](CommandContext& context) { return cacheCmdExecutor(context, *flags); },
                .arguments = {.words = {"dir", "list", "verify", "prune", "clear"}}});
  app.add_option("--max-size", flags->maxSize, "with prune, remove files until the cache holds at most SIZE")
      ->type_name("SIZE");
  app.add_option("--older-than", flags->olderThan, "with prune, remove files not used for DAYS days")
      ->type_name("DAYS");
}

}  // namespace lumvex::cli
