// What a run's transaction does to the files around it, through whole runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/install_fixture.h"

namespace lumvex::install {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::ReadFile;
using testing::WriteFile;

unsigned modeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 0777;
}

// Replacing lumvex.lock fails: a directory took its place while the plan
// waited for confirmation.
void blockTheLock() {
  fs::remove("lumvex.lock");
  fs::create_directory("lumvex.lock");
}

// Project files kept elsewhere (a dotfiles folder) are replaced where they
// are; the links stay links.
TEST_F(InstallTest, LinkedProjectFilesAreReplacedWhereTheyLead) {
  addMod("A", "Alpha", "alpha.jar", "alpha");
  fs::create_directory("dotfiles");
  fs::rename("lumvex.toml", "dotfiles/lumvex.toml");
  fs::create_symlink("dotfiles/lumvex.toml", "lumvex.toml");
  fs::create_symlink("dotfiles/lumvex.lock", "lumvex.lock");  // no lock yet: the link dangles

  const InstallRun run = this->run({"A"});
  ASSERT_TRUE(run.result.has_value()) << run.result.error().Message();
  EXPECT_TRUE(fs::is_symlink("lumvex.toml"));
  EXPECT_TRUE(fs::is_symlink("lumvex.lock"));
  EXPECT_THAT(ReadFile("dotfiles/lumvex.toml"), HasSubstr("slug-A = \"*\""));
  EXPECT_THAT(ReadFile("dotfiles/lumvex.lock"), HasSubstr("project_id = 'A'"));
  EXPECT_EQ(modeOf("dotfiles/lumvex.lock"), 0644u);
  EXPECT_THAT(leftovers(), IsEmpty());
  EXPECT_THAT(TemporaryLeftovers("dotfiles"), IsEmpty());
}

// Installed files are the user's like any other new file; the project
// files keep their fixed mode.
TEST_F(InstallTest, InstalledFilesTakeTheModeTheUmaskGives) {
  addMod("A", "Alpha", "alpha.jar", "alpha");
  const mode_t previous = ::umask(027);
  const InstallRun run = this->run({"A"});
  ::umask(previous);
  ASSERT_TRUE(run.result.has_value()) << run.result.error().Message();
  EXPECT_EQ(modeOf("mods/alpha.jar"), 0640u);
  EXPECT_EQ(modeOf("lumvex.toml"), 0644u);
  EXPECT_EQ(modeOf("lumvex.lock"), 0644u);
}

// A project file the run replaces keeps its mode, whatever the umask; one
// whose text stays the same is not written at all.
TEST_F(InstallTest, ProjectFilesKeepTheirModeAndAnUnchangedOneStaysAsItIs) {
  addMod("A", "Alpha", "alpha.jar", "alpha");
  writeManifest("slug-A = \"*\"\n");
  const std::string manifest = ReadFile("lumvex.toml");
  WriteFile("lumvex.lock", std::string(kStaleLock));
  fs::permissions("lumvex.toml", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions("lumvex.lock", fs::perms::owner_read | fs::perms::owner_write);
  struct stat before {};
  ASSERT_EQ(::stat("lumvex.toml", &before), 0);

  const mode_t previous = ::umask(077);
  const InstallRun run = this->run({"A"});
  ::umask(previous);
  ASSERT_TRUE(run.result.has_value()) << run.result.error().Message();
  EXPECT_THAT(ReadFile("lumvex.lock"), HasSubstr("project_id = 'A'"));
  EXPECT_EQ(modeOf("lumvex.lock"), 0600u);
  EXPECT_EQ(ReadFile("lumvex.toml"), manifest);
  struct stat after {};
  ASSERT_EQ(::stat("lumvex.toml", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(modeOf("lumvex.toml"), 0600u);
  EXPECT_THAT(leftovers(), IsEmpty());
}

// A dangling link at a target is something there, not nothing: it waits
// under a backup name, and comes back when the run is undone.
TEST_F(InstallTest, ADanglingLinkAtATargetIsKeptUntilTheRunCommits) {
  addMod("A", "Alpha", "alpha.jar", "alpha");
  fs::create_directory("mods");
  fs::create_symlink("../elsewhere/alpha.jar", "mods/alpha.jar");

  const InstallRun failed = run({"A"}, "y\n", blockTheLock);
  ASSERT_FALSE(failed.result.has_value());
  ASSERT_TRUE(fs::is_symlink("mods/alpha.jar"));
  EXPECT_EQ(fs::read_symlink("mods/alpha.jar"), "../elsewhere/alpha.jar");
  EXPECT_THAT(leftovers(), IsEmpty());

  fs::remove("lumvex.lock");
  const InstallRun installed = run({"A"});
  ASSERT_TRUE(installed.result.has_value()) << installed.result.error().Message();
  EXPECT_FALSE(fs::is_symlink("mods/alpha.jar"));
  EXPECT_EQ(ReadFile("mods/alpha.jar"), "alpha");
  EXPECT_THAT(leftovers(), IsEmpty());
}

// The user's own text survives an install: only the new entry is added.
TEST_F(InstallTest, AHandWrittenManifestKeepsItsText) {
  addMod("A", "Alpha", "alpha.jar", "alpha");
  const std::string handWritten =
      std::string(kManifestHead) + "\n[dependencies]  # mine\n# needed for FPS\nzeta = { path = \"mods/zeta.jar\" }\n";
  WriteFile("lumvex.toml", handWritten);
  const InstallRun run = this->run({"A"});
  ASSERT_TRUE(run.result.has_value()) << run.result.error().Message();
  EXPECT_EQ(ReadFile("lumvex.toml"),
            std::string(kManifestHead) +
                "\n[dependencies]  # mine\nslug-A = \"*\"\n# needed for FPS\nzeta = { path = \"mods/zeta.jar\" }\n");
}

// When the lock cannot be replaced, the manifest gets back the very bytes
// it had, comments and layout included.
TEST_F(InstallTest, ARollbackPutsTheManifestBytesBack) {
  addMod("A", "Alpha", "alpha.jar", "alpha");
  const std::string handWritten = std::string(kManifestHead) + "# kept as written\n[dependencies]\n";
  WriteFile("lumvex.toml", handWritten);
  const InstallRun failed = run({"A"}, "y\n", blockTheLock);
  ASSERT_FALSE(failed.result.has_value());
  EXPECT_EQ(ReadFile("lumvex.toml"), handWritten);
  EXPECT_FALSE(fs::exists("mods"));
  EXPECT_THAT(leftovers(), IsEmpty());
}

}  // namespace
}  // namespace lumvex::install
