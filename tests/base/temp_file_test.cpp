/*
 * Follows a TempFile through its life in a real folder: it is created under a marked name,
 * written, and then either committed under a target name or removed with its object. The two
 * commits differ on a name already taken: CommitOver replaces that file, CommitAsNew refuses.
 * Listings of the folder show that no temporary name stays behind.
 */
#include "base/temp_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/temp_dir.h"

namespace lumvex {
namespace {

using testing::ListTree;
using testing::ReadFile;
using testing::TempDir;

TEST(TempFile, RemovedUnlessRenamed) {
  TempDir dir;
  {
    auto file = TempFile::Create(dir.Path(), TempKind::Metadata);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->Path().parent_path(), dir.Path());
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(file->Path().filename().string().rfind(".lumvex-metadata-", 0), 0u);
    ASSERT_TRUE(file->Write("half").has_value());
  }
  // The block above ended the object's life without a commit, so its destructor must have removed
  // the file, written bytes and all.
  EXPECT_TRUE(ListTree(dir.Path()).empty());
}

TEST(TempFile, CommitOverReplacesTarget) {
  TempDir dir;
  testing::WriteFile(dir.Path() / "target", "old");
  auto file = TempFile::Create(dir.Path(), TempKind::Metadata);
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(file->Write("new content").has_value());
  ASSERT_TRUE(file->Chmod(0644).has_value());
  ASSERT_TRUE(file->Sync().has_value());
  ASSERT_TRUE(file->CommitOver(dir.Path() / "target").has_value());
  EXPECT_EQ(ReadFile(dir.Path() / "target"), "new content");
  // The temporary name is gone as well: the commit leaves one file, not two.
  EXPECT_EQ(ListTree(dir.Path()), std::vector<std::string>{"target"});
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(::stat((dir.Path() / "target").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
#endif
}

TEST(TempFile, CommitAsNewNeverReplaces) {
  TempDir dir;
  testing::WriteFile(dir.Path() / "taken", "the user's");
  auto file = TempFile::Create(dir.Path(), TempKind::Metadata);
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(file->Write("new").has_value());
  const auto refused = file->CommitAsNew(dir.Path() / "taken");
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().Is(std::errc::file_exists)) << refused.error().Message();
  EXPECT_EQ(ReadFile(dir.Path() / "taken"), "the user's");

  // A refused commit leaves the object usable: the same file, with its content, can still go to a
  // free name.
  ASSERT_TRUE(file->CommitAsNew(dir.Path() / "free").has_value());
  EXPECT_EQ(ReadFile(dir.Path() / "free"), "new");
  EXPECT_EQ(ListTree(dir.Path()), (std::vector<std::string>{"free", "taken"}));
}

#ifndef _WIN32  // Windows files have no mode bits
// A user's file is created with 0666 less the umask; an unfinished one is
// the owner's alone.
TEST(TempFile, ModeFollowsTheUmask) {
  TempDir dir;
  // The umask belongs to the whole process, so it is put back right after the two files are made,
  // before an assertion can leave the test early.
  const mode_t previous = ::umask(027);
  auto userFile = TempFile::Create(dir.Path(), TempKind::Metadata, TempFile::kUserFileMode);
  auto privateFile = TempFile::Create(dir.Path(), TempKind::Metadata);
  ::umask(previous);
  ASSERT_TRUE(userFile.has_value() && privateFile.has_value());
  struct stat st {};
  ASSERT_EQ(::stat(userFile->Path().c_str(), &st), 0);
  // 0666 without the bits of 027 is 0640; the private file's 0600 has no bit that 027 would clear.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(::stat(privateFile->Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}
#endif

TEST(TempFile, CreateInMissingDirectoryFails) {
  TempDir dir;
  auto file = TempFile::Create(dir.Path() / "missing", TempKind::Metadata);
  ASSERT_FALSE(file.has_value());
  EXPECT_TRUE(file.error().IsNotExist());
}

}  // namespace
}  // namespace lumvex
