/*
 * Checks that saving a project file either replaces it whole or leaves the directory as it was.
 * Each test works with relative paths in a ProjectDir of its own and compares the directory
 * listing as well as the content, so a temporary file left behind shows up. Failures are provoked
 * at one stage after another: encoding, writing, renaming and creating a file in a read-only
 * directory.
 */
#include "project/atomic_save.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "project/lock.h"
#include "project/manifest.h"
#include "support/temp_dir.h"

namespace lumvex::project {
namespace {

using testing::ListTree;
using testing::ProjectDir;
using testing::ReadFile;
using testing::WriteFile;

TomlTable smallDocument() {
  TomlTable document;
  document.AddInteger("version", 1);
  return document;
}

TEST(AtomicSave, ReplacesTheFileWithMode0644) {
  ProjectDir dir;
  WriteFile("out.toml", "old\n");
  ::chmod("out.toml", 0600);
  ASSERT_TRUE(saveTOMLAtomic("./out.toml", smallDocument()).has_value());
  EXPECT_EQ(ReadFile("out.toml"), "version = 1\n");
  EXPECT_EQ(ListTree("."), std::vector<std::string>{"out.toml"});
  struct stat st {};
  ASSERT_EQ(::stat("out.toml", &st), 0);
  // The old file had mode 0600, so 0644 shows that the save sets the mode and does not take it
  // over from the file it replaces. The mask drops the file type bits.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(AtomicSave, EncodingErrorTouchesNoFile) {
  ProjectDir dir;
  WriteFile("out.toml", "old\n");
  TomlTable document;
  // The text is added as it stands and is no TOML value, so the save fails while encoding.
  document.AddVerbatim("dep", "not a value");
  ASSERT_FALSE(saveTOMLAtomic("./out.toml", document).has_value());
  EXPECT_EQ(ReadFile("out.toml"), "old\n");
  EXPECT_EQ(ListTree("."), std::vector<std::string>{"out.toml"});
}

// Makes writes beyond a few bytes fail with EFBIG, even for root, while it lives.
class FileSizeLimit {
 public:
  FileSizeLimit() {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // By default SIGXFSZ kills the process that writes past the limit. Once it is ignored, the
    // write returns EFBIG instead.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous_;
    // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again
    // without privileges. Eight bytes are too few even for the line "version = 1".
    small.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    // The handler comes back after the limit, so the low limit is never in force with the default
    // action.
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

// A failed save of either project file leaves the previous content (a file,
// or a directory in the way of the rename) as it was and no temporary file.
TEST(AtomicSave, FailedSaveLeavesPreviousFileAndNoTemporary) {
  Manifest manifest;
  manifest.Version = 1;
  manifest.Project.Name = "a name long enough to exceed the size limit";
  Lock lock{.Version = 1, .Packages = {}};

  struct Target {
    std::string file;
    std::function<Result<void>()> save;
  };
  const std::vector<Target> targets{
      {"lumvex.toml", [&] { return manifest.Save(); }},
      {"lumvex.lock", [&] { return lock.Save(); }},
  };

  for (const Target& target : targets) {
    {
      SCOPED_TRACE(target.file + ": write fails");
      ProjectDir dir;
      WriteFile(target.file, "previous content\n");
      {
        // The limit holds for the whole process, so its scope ends before the files are read back.
        FileSizeLimit limit;
        auto saved = target.save();
        ASSERT_FALSE(saved.has_value());
        // The exact error shows that the write failed and not some earlier step.
        EXPECT_TRUE(saved.error().Is(std::errc::file_too_large)) << saved.error().Message();
      }
      EXPECT_EQ(ReadFile(target.file), "previous content\n");
      EXPECT_EQ(ListTree("."), std::vector<std::string>{target.file});
    }
    {
      SCOPED_TRACE(target.file + ": rename refused");
      ProjectDir dir;
      // A file cannot be renamed over a directory, so this save gets as far as its last step and
      // then has a finished temporary file to clean up.
      WriteFile(std::filesystem::path(target.file) / "inside", "kept\n");
      ASSERT_FALSE(target.save().has_value());
      EXPECT_EQ(ListTree("."), (std::vector<std::string>{target.file, target.file + "/inside"}));
      EXPECT_EQ(ReadFile(std::filesystem::path(target.file) / "inside"), "kept\n");
    }
  }
}

TEST(AtomicSave, ReadOnlyDirectoryLeavesPreviousFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only directories";
  ProjectDir dir;
  WriteFile("lumvex.toml", "previous content\n");
  ::chmod(".", 0555);
  // The result is kept and checked only after the mode is restored, since a failed ASSERT returns
  // at once and would leave a directory that cannot be emptied.
  auto saved = Manifest{}.Save();
  ::chmod(".", 0755);
  ASSERT_FALSE(saved.has_value());
  EXPECT_TRUE(saved.error().Is(std::errc::permission_denied)) << saved.error().Message();
  EXPECT_EQ(ReadFile("lumvex.toml"), "previous content\n");
  EXPECT_EQ(ListTree("."), std::vector<std::string>{"lumvex.toml"});
}

}  // namespace
}  // namespace lumvex::project
