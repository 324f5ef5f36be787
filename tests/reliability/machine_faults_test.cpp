// Faults of the machine during an install: a full disk, a read-only file
// system, a read-only lock file. A failed run leaves the project exactly as
// it was, without temporary files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/install_fixture.h"
#include "support/tmpfs_mount.h"

namespace lumvex::install {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr std::size_t kPage = 4096;
constexpr std::string_view kSkipMount = "mounting a tmpfs is not allowed here (needs CAP_SYS_ADMIN)";

class MachineFaultTest : public InstallTest {
 protected:
  void expectUnchangedAfterFailure(const InstallRun& result, const TreeSnapshot& before, std::string_view cause) {
    ASSERT_FALSE(result.result.has_value());
    EXPECT_THAT(result.result.error().Message(), HasSubstr(cause));
    EXPECT_EQ(snapshot(), before);
    EXPECT_THAT(leftovers(), IsEmpty());
  }
};

TEST_F(MachineFaultTest, DiskFullDuringADownload) {
  fs::create_directories("mods");
  testing::TmpfsMount mods("mods", 64 * kPage);
  if (!mods.Mounted()) GTEST_SKIP() << kSkipMount;
  testing::WriteFile("mods/alpha.jar", "old alpha");
  testing::WriteFile("lumvex.lock", std::string(kStaleLock));
  addMod("A", "Alpha", "alpha.jar", std::string(1 << 20, 'a'));
  const TreeSnapshot before = snapshot();

  expectUnchangedAfterFailure(run({"A"}), before, "No space left on device");
}

// The downloads fit exactly, so the first save, the manifest's, finds the
// disk full after the files were moved into place.
TEST_F(MachineFaultTest, DiskFullDuringTheSave) {
  fs::create_directories("pack");
  testing::TmpfsMount pack(dir.Path() / "pack", 256 * kPage);
  if (!pack.Mounted()) GTEST_SKIP() << kSkipMount;
  testing::CurrentDirGuard inPack("pack");
  writeManifest();
  testing::WriteFile("lumvex.lock", std::string(kStaleLock));
  testing::WriteFile("mods/alpha.jar", "old alpha");
  addMod("A", "Alpha", "alpha.jar", std::string(2 * kPage, 'a'));
  pack.FillLeaving(2 * kPage);
  const TreeSnapshot before = snapshot();

  const InstallRun result = run({"A"});
  expectUnchangedAfterFailure(result, before, "No space left on device");
  EXPECT_EQ(fileRequests().size(), 1u) << "the download should have succeeded";
}

TEST_F(MachineFaultTest, ReadOnlyInstallDirectory) {
  fs::create_directories("mods");
  testing::TmpfsMount mods("mods", 64 * kPage);
  if (!mods.Mounted()) GTEST_SKIP() << kSkipMount;
  testing::WriteFile("mods/alpha.jar", "old alpha");
  if (!mods.RemountReadOnly()) GTEST_SKIP() << "remounting read-only is not allowed here";
  addMod("A", "Alpha", "alpha.jar", "new alpha");
  const TreeSnapshot before = snapshot();

  expectUnchangedAfterFailure(run({"A"}), before, "Read-only file system");
}

// The lock is replaced by a rename, which asks the directory, not the file:
// a read-only lock file is rewritten like any other, for every user.
TEST_F(MachineFaultTest, ReadOnlyLockFileIsReplaced) {
  testing::WriteFile("lumvex.lock", std::string(kStaleLock));
  fs::permissions("lumvex.lock", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  addMod("A", "Alpha", "alpha.jar", "alpha");

  const InstallRun result = run({"A"});
  ASSERT_TRUE(result.result.has_value()) << result.result.error().Message();
  EXPECT_THAT(testing::ReadFile("lumvex.lock"), HasSubstr("project_id = 'A'"));
  EXPECT_EQ(testing::ReadFile("mods/alpha.jar"), "alpha");
}

}  // namespace
}  // namespace lumvex::install
