#include "base/stable_storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/temp_file.h"
#include "support/temp_dir.h"
#ifndef _WIN32
#include "support/tmpfs_mount.h"
#endif

namespace lumvex {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

// Writes `content` to `path` as the program writes a file: a temporary file
// committed under its name.
void commit(const fs::path& path, const std::string& content) {
  Result<TempFile> file = TempFile::Create(path.parent_path(), TempKind::Download);
  ASSERT_TRUE(file) << file.error().Message();
  ASSERT_TRUE(file->Write(content));
  ASSERT_TRUE(file->CommitOver(path));
}

// Watches `dirs` (made after the watch, as a run makes the folders of its
// targets), writes a file in each and waits: each file then holds its bytes.
void flushFilesIn(const std::vector<fs::path>& dirs) {
  StableStorage storage;
  for (const fs::path& dir : dirs) {
    const Result<void> watched = storage.Watch(dir / "nested");
    ASSERT_TRUE(watched) << watched.error().Message();
  }
  std::vector<fs::path> files;
  for (const fs::path& dir : dirs) {
    fs::create_directories(dir / "nested");
    files.push_back(dir / "nested" / "mod.jar");
    commit(files.back(), "bytes of " + dir.filename().string());
  }
  const Result<void> waited = storage.Wait(files);
  ASSERT_TRUE(waited) << waited.error().Message();
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(ReadFile(files[i]), "bytes of " + dirs[i].filename().string());
  }
}

TEST(StableStorage, FlushesFilesOfOneFileSystem) {
  TempDir dir;
  fs::create_directories(dir.Path() / "a");
  fs::create_directories(dir.Path() / "b");
  flushFilesIn({dir.Path() / "a", dir.Path() / "b"});
}

#ifndef _WIN32
TEST(StableStorage, FlushesFilesOfTwoFileSystems) {
  TempDir dir;
  fs::create_directories(dir.Path() / "disk");
  fs::create_directories(dir.Path() / "memory");
  testing::TmpfsMount memory(dir.Path() / "memory", 1 << 20);
  if (!memory.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs CAP_SYS_ADMIN";
  flushFilesIn({dir.Path() / "disk", dir.Path() / "memory"});
}

TEST(StableStorage, WatchingWhereNoFolderCanBeFails) {
  TempDir dir;
  testing::WriteFile(dir.Path() / "file", "");
  StableStorage storage;
  const Result<void> watched = storage.Watch(dir.Path() / "file" / "mods");
  ASSERT_FALSE(watched);
  EXPECT_EQ(watched.error().Message(), "stat " + (dir.Path() / "file" / "mods").string() + ": Not a directory");
}
#endif

}  // namespace
}  // namespace lumvex
