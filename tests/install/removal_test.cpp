// Files of the previous lock that the new one drops go with the run that
// drops them, but only files lumvex installed and nobody changed since.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "project/lock.h"
#include "support/install_fixture.h"
#include "support/shown_path.h"

namespace lumvex::install {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::ReadFile;
using testing::WriteFile;

project::Package lockedPackage(const std::string& name, project::Source source, const std::string& path,
                               const std::string& installedBytes) {
  return {.Name = name,
          .Source = source,
          .ProjectID = source == project::Source::Local ? "" : name,
          .Version = "0.99.0",
          .Type = "mod",
          .Path = path,
          .Size = static_cast<std::int64_t>(installedBytes.size()),
          .SHA512 = HexSHA512(installedBytes),
          .Direct = true};
}

// Alpha needs Beta, whose only version is now 0.100.1; the previous lock
// has Beta 0.99.0 and three other files that must all stay, and a file of
// the user's lies beside the project files.
class RemovalTest : public InstallTest {
 protected:
  RemovalTest() {
    addMod("A", "Alpha", "alpha.jar", "alpha", {Requires("B")});
    addProject(
        {.id = "B", .slug = "beta-library", .title = "Beta Library"},
        {{.id = "B100", .versionNumber = "0.100.1", .files = {fake.AddFile("beta-library-0.100.1.jar", "beta")}}});
    const project::Lock previous{
        .Version = 1,
        .Packages = {
            lockedPackage("Beta Library", project::Source::Modrinth, "mods/beta-library-0.99.0.jar", "old beta"),
            lockedPackage("Edited", project::Source::Modrinth, "mods/edited.jar", "as installed"),
            lockedPackage("Hand", project::Source::Local, "mods/hand.jar", "hand made"),
            lockedPackage("Gone", project::Source::Modrinth, "mods/gone.jar", "gone")}};
    WriteFile("lumvex.lock", project::EncodeLock(previous).value());
    WriteFile("mods/beta-library-0.99.0.jar", "old beta");
    WriteFile("mods/edited.jar", "changed by hand");
    WriteFile("mods/hand.jar", "hand made");
    WriteFile("notes.txt", "notes");
  }
};

TEST_F(RemovalTest, ADroppedVersionLeavesOneJarAndNothingElseGoes) {
  const InstallRun run = this->run({"A"});
  ASSERT_TRUE(run.result.has_value()) << run.result.error().Message();
  EXPECT_THAT(run.out, HasSubstr("  Beta Library     0.100.1     0.00 MiB  download\n"
                                 "Removes (1)\n"
                                 "  Beta Library     0.99.0     " +
                                 testing::ShownPath("mods/beta-library-0.99.0.jar") +
                                 "\n"
                                 "Keeping " +
                                 testing::ShownPath("mods/edited.jar") +
                                 ": it changed since lumvex installed it.\n"
                                 "Total download size: 0.00 MiB\n"));

  EXPECT_EQ(testing::ListTree("mods"),
            (std::vector<std::string>{"alpha.jar", "beta-library-0.100.1.jar", "edited.jar", "hand.jar"}));
  EXPECT_EQ(ReadFile("mods/edited.jar"), "changed by hand");
  EXPECT_EQ(ReadFile("notes.txt"), "notes");
  EXPECT_THAT(leftovers(), IsEmpty());
  const std::string lock = ReadFile("lumvex.lock");
  EXPECT_THAT(lock, HasSubstr("path = 'mods/beta-library-0.100.1.jar'"));
  EXPECT_THAT(lock, HasSubstr("path = 'mods/hand.jar'"));
  EXPECT_THAT(lock, Not(HasSubstr("beta-library-0.99.0")));
}

// The lock changed (a directory took its place while the plan waited): the
// removed file comes back with everything else.
TEST_F(RemovalTest, ARollbackPutsRemovedFilesBack) {
  TreeSnapshot expected = snapshot();
  expected["lumvex.lock"] = "<dir>";
  const InstallRun failed = run({"A"}, "y\n", [] {
    fs::remove("lumvex.lock");
    fs::create_directory("lumvex.lock");
  });
  ASSERT_FALSE(failed.result.has_value());
  EXPECT_EQ(failed.result.error().Message(),
            "lumvex.lock changed while lumvex ran; nothing was changed, run the command again");
  EXPECT_EQ(snapshot(), expected);
  EXPECT_THAT(leftovers(), IsEmpty());
}

// Nothing to remove: the plan reads as it always did.
TEST_F(InstallTest, WithoutRemovalsThePlanIsUnchanged) {
  addMod("A", "Alpha", "alpha.jar", "alpha");
  const InstallRun run = this->run({"A"}, "n\n");
  EXPECT_EQ(run.out,
            "Packages (1)\n"
            "  Alpha     1.0     0.00 MiB  download\n"
            "Total download size: 0.00 MiB\n"
            "Proceed? [Y/n] Canceled by user\n");
}

}  // namespace
}  // namespace lumvex::install
