/*
 * Exercises the file helpers and the run lock on real entries in a temporary directory that each
 * test makes for itself. Failures are checked by the kind of error or its message, so that a
 * missing entry stays distinct from one of the wrong type.
 */
#include "base/files.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "base/run_lock.h"
#include "support/symbolic_links.h"
#include "support/temp_dir.h"

namespace lumvex {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(Files, InspectDoesNotFollowLinks) {
  LUMVEX_SKIP_WITHOUT_SYMBOLIC_LINKS();
  TempDir dir;
  testing::WriteFile(dir.Path() / "file", "x");
  // The target does not exist, so an inspection that followed the link would find Missing instead
  // of SymbolicLink.
  fs::create_symlink("nowhere", dir.Path() / "dangling");
  const std::vector<std::pair<std::string, EntryKind>> cases{
      {"file", EntryKind::RegularFile},
      {"dangling", EntryKind::SymbolicLink},
      {"missing", EntryKind::Missing},
      {".", EntryKind::Directory},
  };
  for (const auto& [name, kind] : cases) {
    const auto inspected = Inspect(dir.Path() / name);
    ASSERT_TRUE(inspected.has_value()) << name;
    EXPECT_EQ(*inspected, kind) << name;
  }
}

TEST(Files, FollowLinksEndsWhereTheChainEnds) {
  LUMVEX_SKIP_WITHOUT_SYMBOLIC_LINKS();
  TempDir dir;
  fs::create_directories(dir.Path() / "dotfiles");
  testing::WriteFile(dir.Path() / "dotfiles/real.toml", "x");
  fs::create_symlink("dotfiles/hop", dir.Path() / "link");
  // This target is relative to dotfiles, where the link itself lies, so resolving it against the
  // directory of the first link would miss real.toml.
  fs::create_symlink("real.toml", dir.Path() / "dotfiles/hop");
  fs::create_symlink(dir.Path() / "dotfiles/new.toml", dir.Path() / "absolute");
  fs::create_symlink("loop", dir.Path() / "loop");

  EXPECT_EQ(FollowLinks(dir.Path() / "link").value(), dir.Path() / "dotfiles/real.toml");
  // new.toml was not created: a chain may end at a path that does not exist. The same holds for
  // "plain" below, which is no link and comes back unchanged.
  EXPECT_EQ(FollowLinks(dir.Path() / "absolute").value(), dir.Path() / "dotfiles/new.toml");
  EXPECT_EQ(FollowLinks(dir.Path() / "plain").value(), dir.Path() / "plain");
  // A link to itself has no end, so it must give an error and not hang.
  const auto loop = FollowLinks(dir.Path() / "loop");
  ASSERT_FALSE(loop.has_value());
  EXPECT_TRUE(loop.error().Is(std::errc::too_many_symbolic_link_levels));
}

TEST(Files, MakeDirectoriesReportsWhatItCreated) {
  TempDir dir;
  fs::create_directories(dir.Path() / "a");
  const auto created = MakeDirectories(dir.Path() / "a/b/c");
  ASSERT_TRUE(created.has_value()) << created.error().Message();
  // Only the missing levels are listed, parent before child; "a" was there already.
  EXPECT_EQ(*created, (std::vector<fs::path>{dir.Path() / "a/b", dir.Path() / "a/b/c"}));
  // With nothing left to create, the call succeeds with an empty list.
  EXPECT_TRUE(MakeDirectories(dir.Path() / "a/b/c").value().empty());

  testing::WriteFile(dir.Path() / "file", "x");
  EXPECT_TRUE(MakeDirectories(dir.Path() / "file/sub").error().Is(std::errc::not_a_directory));
}

TEST(Files, ListDirectoryIsSortedByteForByte) {
  TempDir dir;
  // Names that differ in more than case: Windows takes "b" and "B" for one.
  for (const char* name : {"b", "C", ".hidden", "a"}) testing::WriteFile(dir.Path() / name, "");
  // Byte values decide: '.' is 0x2E, 'C' is 0x43 and 'a' is 0x61, so the capital comes before both
  // small letters.
  EXPECT_EQ(ListDirectory(dir.Path()).value(), (std::vector<std::string>{".hidden", "C", "a", "b"}));
  EXPECT_TRUE(ListDirectory(dir.Path() / "missing").error().IsNotExist());
}

TEST(Files, RegularFilesOnlyAreOpenedForReading) {
  TempDir dir;
#ifndef _WIN32  // a FIFO in the file system is POSIX's
  // A plain blocking open of a FIFO for reading waits for a writer, and none comes here, so such
  // an open would hang the test.
  ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(OpenRegularFile(dir.Path() / "fifo").error().Message(),
            (dir.Path() / "fifo").string() + " is not a regular file");
#endif
  EXPECT_EQ(OpenRegularFile(dir.Path()).error().Message(), dir.Path().string() + " is not a regular file");
  EXPECT_TRUE(OpenRegularFile(dir.Path() / "missing").error().IsNotExist());
}

// The lock belongs to one open directory at a time, also within one process,
// and goes with it.
TEST(RunLock, OneHolderAtATime) {
  TempDir dir;
  {
    // Must outlive the second attempt; the end of this block gives the lock back for the third.
    auto first = RunLock::TryTake(dir.Path());
    ASSERT_TRUE(first.has_value() && first->has_value());
    auto second = RunLock::TryTake(dir.Path());
    // A lock held by another is a success without a value, while a directory that is missing, as
    // in the last check, is an error.
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->has_value());
  }
  auto again = RunLock::TryTake(dir.Path());
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->has_value());
  EXPECT_TRUE(RunLock::TryTake(dir.Path() / "missing").error().IsNotExist());
}

}  // namespace
}  // namespace lumvex
