/*
 * Checks the gate that paths from a pack go through: a path inside the project comes back cleaned,
 * and one that leaves it or names a file of lumvex gives an error with the reason.
 */
#include <gtest/gtest.h>

#include "modpack/pack_path.h"

namespace lumvex::modpack {
namespace {

TEST(PackPath, PathsInsideTheProjectAreCleaned) {
  EXPECT_EQ(CheckPackPath("mods/sodium.jar"), "mods/sodium.jar");
  // Cleaning drops "." parts and doubled slashes, so two spellings of one place become equal.
  EXPECT_EQ(CheckPackPath("./config//sodium/./options.json"), "config/sodium/options.json");
  // Reserved names match whole: a longer name that only begins with lumvex.toml is allowed.
  EXPECT_EQ(CheckPackPath("lumvex.toml.txt"), "lumvex.toml.txt");
}

TEST(PackPath, PathsThatLeaveTheProjectOrTouchLumvexFilesAreRefused) {
  struct Case {
    std::string path;
    std::string why;
  };
  // The NUL case gives its length, 12, because a string built from the bare literal would end at
  // the NUL and lose the part under test.
  const std::vector<Case> cases{
      {"", "it is empty"},
      {"/etc/passwd", "it starts with a separator"},
      {"\\Windows\\x.dll", "it starts with a separator"},
      {"C:/x.jar", "it starts with a drive"},
      {"c:x.jar", "it starts with a drive"},
      {"../x.jar", "it holds \"..\""},
      {"mods/../../x.jar", "it holds \"..\""},
      {"mods\\..\\..\\x.jar", "it holds \"..\""},
      {"mods/..", "it holds \"..\""},
      {std::string("mods/a\0b.jar", 12), "it holds a NUL byte"},
      {"./", "it names the project folder"},
      {"lumvex.toml", "it names a file of lumvex"},
      {"./lumvex.lock", "it names a file of lumvex"},
      {".lumvex/installed.toml", "it names a file of lumvex"},
      {".lumvex-journal", "it names a file of lumvex"},
  };
  for (const Case& c : cases) {
    const auto checked = CheckPackPath(c.path);
    ASSERT_FALSE(checked) << c.path;
    // Only the reason at the end is compared here; the full wording is checked once below.
    EXPECT_TRUE(checked.error().Message().ends_with(": " + c.why)) << checked.error().Message();
  }
  EXPECT_EQ(CheckPackPath("../x.jar").error().Message(), "unsafe path \"../x.jar\" in the pack: it holds \"..\"");
}

}  // namespace
}  // namespace lumvex::modpack
