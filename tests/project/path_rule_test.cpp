/*
 * Checks which relative paths may be used inside a project folder and the exact reason given for
 * each refused one. CheckProjectPath judges the spelling first and also where symbolic links lead,
 * and on success returns the tidied path. CheckInstalledPath narrows this to files below the
 * install directories of a Paths value, while CheckInstallDirectories judges those directories
 * themselves. The tests build their folders and links with relative paths, so each one creates its
 * ProjectDir before touching the disk.
 */
#include "project/path_rule.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/quote.h"
#include "support/symbolic_links.h"
#include "support/temp_dir.h"

namespace lumvex::project {
namespace {

namespace fs = std::filesystem;

// Backslashes become forward slashes, and single dots and doubled separators disappear. Reserved
// names have to match a whole component, so lumvex.toml.txt passes, and so does a deeper path that
// merely ends in .git.
TEST(PathRule, PathsInsideTheProjectAreCleaned) {
  testing::ProjectDir project;
  EXPECT_EQ(CheckProjectPath("mods/sodium.jar", "lumvex.lock"), "mods/sodium.jar");
  EXPECT_EQ(CheckProjectPath("./config//sodium/./options.json", "lumvex.lock"), "config/sodium/options.json");
  EXPECT_EQ(CheckProjectPath("mods\\alpha.jar", "lumvex.lock"), "mods/alpha.jar");
  EXPECT_EQ(CheckProjectPath("lumvex.toml.txt", "lumvex.lock"), "lumvex.toml.txt");
  EXPECT_EQ(CheckProjectPath("config/.git", "lumvex.lock"), "config/.git");
}

TEST(PathRule, HostileSpellingsAreRefused) {
  testing::ProjectDir project;
  struct Case {
    std::string path;
    std::string why;
  };
  // Where several reasons fit, the expected text fixes which one wins: mods\..\lumvex.toml is
  // refused for its "..", not for the file it would reach. Reserved names match in either case and
  // after tidying, as LUMVEX.LOCK and ./lumvex.lock show. The explicit length 12 keeps the NUL and
  // the text after it in the string; without it the literal would end at mods/a.
  const std::vector<Case> cases{
      {"", "it is empty"},
      {std::string("mods/a\0b.jar", 12), "it holds a NUL byte"},
      {"/etc/passwd", "it starts with a separator"},
      {"\\Windows\\x.dll", "it starts with a separator"},
      {"//server/share/x.jar", "it starts with a separator"},
      {"C:/x.jar", "it starts with a drive"},
      {"c:x.jar", "it starts with a drive"},
      {"../outside/alpha.jar", "it holds \"..\""},
      {"mods/../../outside/alpha.jar", "it holds \"..\""},
      {"..\\outside\\alpha.jar", "it holds \"..\""},
      {"mods\\..\\lumvex.toml", "it holds \"..\""},
      {"mods/..", "it holds \"..\""},
      {"./", "it names the project folder"},
      {"mods/./..//", "it holds \"..\""},
      {"lumvex.toml", "it names a file of lumvex"},
      {"./lumvex.lock", "it names a file of lumvex"},
      {"LUMVEX.LOCK", "it names a file of lumvex"},
      {".lumvex/installed.toml", "it names a file of lumvex"},
      {".lumvex\\journal", "it names a file of lumvex"},
      {".lumvex-journal", "it names a file of lumvex"},
      {".git/hooks/pre-commit", "it lies inside .git"},
      {".\\.GIT\\hooks\\pre-commit", "it lies inside .git"},
  };
  for (const Case& c : cases) {
    const auto checked = CheckProjectPath(c.path, "lumvex.lock");
    // The fatal assertion leaves the test here, because error() on the next line may be read only
    // when the check failed.
    ASSERT_FALSE(checked) << c.path;
    EXPECT_EQ(checked.error().Message(), "unsafe path " + quote(c.path) + " in lumvex.lock: " + c.why);
  }
}

TEST(PathRule, SymbolicLinksMayNotLeadOutOfTheProject) {
  LUMVEX_SKIP_WITHOUT_SYMBOLIC_LINKS();
  testing::TempDir outside;
  testing::ProjectDir project;
  fs::create_directories(".git/hooks");
  fs::create_directories("config/inner");
  fs::create_directory_symlink(outside.Path(), "mods");
  // A relative link target counts from the folder that holds the link, so from config this reaches
  // the project's own .git/hooks, and inner below means config/inner.
  fs::create_directory_symlink("../.git/hooks", "config/hooks");
  fs::create_directory_symlink("inner", "config/near");
  // The test never creates secret.txt, so this link dangles; it has to be refused all the same,
  // since writing through it would create the file outside.
  fs::create_symlink(outside.Path() / "secret.txt", "config/secret.txt");
  fs::create_directory_symlink("..", "config/up");

  EXPECT_EQ(CheckProjectPath("mods/alpha.jar", "lumvex.lock").error().Message(),
            "unsafe path \"mods/alpha.jar\" in lumvex.lock: it leads out of the project through the symbolic link "
            "\"mods\"");
  EXPECT_EQ(CheckProjectPath("config/hooks/pre-commit", "the pack").error().Message(),
            "unsafe path \"config/hooks/pre-commit\" in the pack: it leads to \".git/hooks/pre-commit\" through "
            "the symbolic link \"config/hooks\"");
  EXPECT_EQ(CheckProjectPath("config/secret.txt", "--include").error().Message(),
            "unsafe path \"config/secret.txt\" in --include: it leads out of the project through the symbolic link "
            "\"config/secret.txt\"");
  // The spelling alone would pass here. The link leads back to the project folder, so the resolved
  // target lumvex.toml is what gets refused.
  EXPECT_EQ(CheckProjectPath("config/up/lumvex.toml", "the pack").error().Message(),
            "unsafe path \"config/up/lumvex.toml\" in the pack: it leads to \"lumvex.toml\" through the symbolic "
            "link \"config/up\"");
  // Links that stay inside are fine: this one resolves to config/inner/a.cfg. The result keeps the
  // path as spelled, not as resolved.
  EXPECT_EQ(CheckProjectPath("config/up/config/near/a.cfg", "the pack"), "config/up/config/near/a.cfg");
}

TEST(PathRule, InstalledFilesLieInAnInstallDirectoryAndAreNoDirectories) {
  testing::ProjectDir project;
  fs::create_directories("mods/sub");
  // Setting Shaders replaces its default directory, so custom/shaders is accepted and shaderpacks
  // is refused below, while the fields left unset keep their defaults. The backslash must not
  // hinder the comparison with forward-slash paths.
  const Paths paths{.Shaders = "custom\\shaders"};
  EXPECT_EQ(CheckInstalledPath("mods/a.jar", "lumvex.lock", paths), "mods/a.jar");
  EXPECT_EQ(CheckInstalledPath("custom/shaders/s.zip", "lumvex.lock", paths), "custom/shaders/s.zip");
  EXPECT_EQ(CheckInstalledPath("world/datapacks/d.zip", "lumvex.lock", paths), "world/datapacks/d.zip");
  // Directories match by whole components, so modsx does not count as lying in mods. The
  // directories mods and mods/sub exist on disk from the call above, which is why they are refused
  // as directories.
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {"saves/world/level.dat", "it lies in no install directory"},
      {"mods", "it is a directory"},
      {"modsx/a.jar", "it lies in no install directory"},
      {"shaderpacks/s.zip", "it lies in no install directory"},
      {"mods/sub", "it is a directory"},
      {"mods/.lumvex-download-zzz", "it names a temporary file of lumvex"},
  };
  for (const auto& c : cases) {
    const auto checked = CheckInstalledPath(c.path, ".lumvex/installed.toml", paths);
    ASSERT_FALSE(checked) << c.path;
    EXPECT_EQ(checked.error().Message(), "unsafe path " + quote(c.path) + " in .lumvex/installed.toml: " + c.why);
  }
}

TEST(PathRule, InstallDirectoriesStayInTheProject) {
  testing::ProjectDir project;
  EXPECT_TRUE(CheckInstallDirectories(Paths{}));
  // The project folder itself may be an install directory, although CheckProjectPath refuses "./"
  // as a path for a file.
  EXPECT_TRUE(CheckInstallDirectories(Paths{.Mods = ".", .Plugins = "./server/plugins/"}));
  EXPECT_EQ(CheckInstallDirectories(Paths{.Mods = "../outside"}).error().Message(),
            "unsafe path \"../outside\" in lumvex.toml: it holds \"..\"");
  EXPECT_EQ(CheckInstallDirectories(Paths{.Plugins = "/srv/mc/plugins"}).error().Message(),
            "unsafe path \"/srv/mc/plugins\" in lumvex.toml: it starts with a separator");
  EXPECT_EQ(CheckInstallDirectories(Paths{.Datapacks = ".git/hooks"}).error().Message(),
            "unsafe path \".git/hooks\" in lumvex.toml: it lies inside .git");
}

}  // namespace
}  // namespace lumvex::project
