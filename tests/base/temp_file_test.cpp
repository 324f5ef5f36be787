#include "base/temp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace lumvex {
namespace {

using testing::ListTree;
using testing::ReadFile;
using testing::TempDir;

TEST(TempFile, RemovedUnlessRenamed) {
  TempDir dir;
  {
    auto file = TempFile::Create(dir.Path(), ".lumvex-metadata-");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->Path().parent_path(), dir.Path());
    EXPECT_EQ(file->Path().filename().string().rfind(".lumvex-metadata-", 0), 0u);
    ASSERT_TRUE(file->Write("half").has_value());
  }
  EXPECT_TRUE(ListTree(dir.Path()).empty());
}

TEST(TempFile, RenameReplacesTarget) {
  TempDir dir;
  testing::WriteFile(dir.Path() / "target", "old");
  auto file = TempFile::Create(dir.Path(), ".lumvex-metadata-");
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(file->Write("new content").has_value());
  ASSERT_TRUE(file->Chmod(0644).has_value());
  ASSERT_TRUE(file->Sync().has_value());
  ASSERT_TRUE(file->RenameTo(dir.Path() / "target").has_value());
  EXPECT_EQ(ReadFile(dir.Path() / "target"), "new content");
  EXPECT_EQ(ListTree(dir.Path()), std::vector<std::string>{"target"});
  struct stat st {};
  ASSERT_EQ(::stat((dir.Path() / "target").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(TempFile, CreateInMissingDirectoryFails) {
  TempDir dir;
  auto file = TempFile::Create(dir.Path() / "missing", ".x-");
  ASSERT_FALSE(file.has_value());
  EXPECT_TRUE(file.error().IsNotExist());
}

}  // namespace
}  // namespace lumvex
