/*
 * Checks the cache command's dir, list, prune and clear actions, and its refusals, inside the test
 * process. The fixture fills the cache directly through downloader::Cache, so no project has to be
 * installed first. Fixture and command share no object: they meet in the folder that
 * LUMVEX_CACHE_DIR names. Entries are numbered from the oldest to the newest, and the tests rely
 * on that order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "cli_fixture.h"
#include "downloader/cache.h"
#include "support/digest.h"
#include "support/shown_path.h"

namespace lumvex::testing {
namespace {

// One entry is 0.390625 MiB, shown as 0.39; two make 0.78 and three 1.17, so a limit of 1 MiB has
// room for two but not three.
constexpr std::size_t kEntryBytes = 400 * 1024;

// The test's cache with three entries of 400 KiB, last used 30, 20 and 1
// days ago.
class CacheCommand : public ::testing::Test {
 protected:
  CacheCommand() {
    const auto now = std::filesystem::file_time_type::clock::now();
    // Each entry needs content of its own: equal bytes would have one digest and share one entry.
    for (const auto& [content, days] : std::vector<std::pair<char, int>>{{'a', 30}, {'b', 20}, {'c', 1}}) {
      const std::string bytes(kEntryBytes, content);
      const std::string verified = std::string("verified-") + content;
      WriteFile(verified, bytes);
      const std::string digest = HexSHA512(bytes);
      EXPECT_TRUE(cache_.Store(digest, verified).has_value());
      // The age is set on the stored entry itself, so this has to follow Store.
      std::filesystem::last_write_time(cache_.EntryPath(digest), now - std::chrono::hours(24 * days));
      digests_.push_back(digest);
    }
  }

  bool holds(std::size_t entry) const { return cache_.Holds(digests_[entry]); }

  ProjectDir dir_;
  // The variable must be set before this member is initialised, since the result of getenv is
  // passed on unchecked.
  downloader::Cache cache_{std::getenv("LUMVEX_CACHE_DIR")};
  std::vector<std::string> digests_;
};

TEST_F(CacheCommand, DirAndListShowWhereAndWhat) {
  EXPECT_EQ(RunInProcess({"cache", "dir"}).out, ShownPath(std::getenv("LUMVEX_CACHE_DIR")) + "\n");
  const std::string list = RunInProcess({"cache", "list"}).out;
  for (const std::string& digest : digests_) EXPECT_NE(list.find(digest + "      0.39 MiB  used "), std::string::npos);
  EXPECT_TRUE(list.ends_with("3 files, 1.17 MiB in " + ShownPath(std::getenv("LUMVEX_CACHE_DIR")) + "\n")) << list;
}

// The steps build on each other: the size limit takes the entry of 30 days, the age limit of 10
// days takes the one of 20, and clear takes the last one although it is a day old.
TEST_F(CacheCommand, PruneRemovesTheLeastRecentlyUsedFirst) {
  const auto bySize = RunInProcess({"cache", "prune", "--max-size", "1MiB"});
  EXPECT_EQ(bySize.out, "Removed 1 file (0.39 MiB); 2 files (0.78 MiB) kept.\n");
  EXPECT_EQ(bySize.exitCode, 0);
  EXPECT_FALSE(holds(0));
  EXPECT_TRUE(holds(1));

  EXPECT_EQ(RunInProcess({"cache", "prune", "--older-than", "10"}).out,
            "Removed 1 file (0.39 MiB); 1 file (0.39 MiB) kept.\n");
  EXPECT_FALSE(holds(1));
  EXPECT_TRUE(holds(2));

  EXPECT_EQ(RunInProcess({"cache", "clear"}).out, "Removed 1 file (0.39 MiB).\n");
  EXPECT_FALSE(holds(2));
}

TEST_F(CacheCommand, WrongWordsAreRefusedAndChangeNothing) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"cache", "prune"}, "prune needs --max-size or --older-than"},
      {{"cache", "prune", "--max-size", "lots"},
       "invalid size \"lots\": give a number of MiB, or one with KiB, MiB or GiB"},
      {{"cache", "prune", "--older-than", "-3"}, "invalid number of days \"-3\""},
      {{"cache", "list", "--max-size", "1"}, "--max-size and --older-than go with prune"},
      {{"cache", "empty"}, "unknown cache action \"empty\": use dir, list, verify, prune or clear"},
  };
  for (const auto& [args, message] : cases) {
    const auto refused = RunInProcess(args);
    EXPECT_EQ(refused.out, "Unexpected error: " + message + "\n");
    EXPECT_EQ(refused.exitCode, 2);
  }
  // Checked once after all the cases, so a removal by any of them shows here.
  for (std::size_t entry = 0; entry < digests_.size(); ++entry) EXPECT_TRUE(holds(entry));
}

}  // namespace
}  // namespace lumvex::testing
