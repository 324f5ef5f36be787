/*
 * Checks how a published file name becomes a path inside the project. artifactPath picks the
 * directory by project type and keeps only the name's last element; packagePath starts from the
 * same inputs but lets a locked package decide the folder, the name and the disabled suffix. Names
 * that leave no usable file name, and results that break the path rule, come back as errors whose
 * exact text is compared.
 */
#include "install/artifact_path.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace lumvex::install {
namespace {

TEST(ArtifactPath, EachTypeGoesToItsDirectoryUnderItsLastPathElement) {
  struct Case {
    std::string type;
    std::string filename;
    std::string path;
  };
  // Slash and backslash both separate elements, on whichever platform the tests run. "..." is an
  // ordinary file name, and only "." and ".." are special, so the check cannot simply refuse names
  // made of dots.
  const Case cases[] = {
      {"mod", "sodium.jar", "mods/sodium.jar"},
      {"plugin", "essentials.jar", "plugins/essentials.jar"},
      {"shader", "complementary.zip", "shaderpacks/complementary.zip"},
      {"datapack", "terralith.zip", "world/datapacks/terralith.zip"},
      {"resourcepack", "faithful.zip", "resourcepacks/faithful.zip"},
      {"mod", "a/b/c.jar", "mods/c.jar"},
      {"mod", "a\\b\\c.jar", "mods/c.jar"},
      {"mod", "../../evil.jar", "mods/evil.jar"},
      {"mod", "..\\..\\evil.jar", "mods/evil.jar"},
      {"mod", "...", "mods/..."},
  };
  // Without a Paths table the default directories apply; the same manifest gets an override for
  // mods further down.
  project::Manifest manifest;
  for (const Case& c : cases) {
    const auto path = artifactPath(manifest, c.type, c.filename);
    ASSERT_TRUE(path.has_value()) << c.filename << ": " << path.error().Message();
    EXPECT_EQ(*path, c.path) << c.filename;
  }

  // The override replaces the whole "mods" prefix, while the published name is still cut to its
  // last element.
  manifest.Paths = project::Paths{.Mods = "instance/mods"};
  EXPECT_EQ(artifactPath(manifest, "mod", "x/sodium.jar"), "instance/mods/sodium.jar");
}

TEST(ArtifactPath, RefusesOtherTypesAndNamesThatAreNoFile) {
  project::Manifest manifest;
  const auto modpack = artifactPath(manifest, "modpack", "pack.mrpack");
  ASSERT_FALSE(modpack.has_value());
  EXPECT_EQ(modpack.error().Message(), R"(unsupported Modrinth project type "modpack")");

  // The messages quote the full name, with a backslash doubled and a zero byte shown as \x00.
  // "dir/" is refused because nothing follows its last slash. The name with the zero byte needs
  // its explicit length of 6, or the string would end after "a".
  const struct {
    std::string filename;
    std::string message;
  } unsafe[] = {
      {"", R"(unsafe file name "" for a project file)"},
      {".", R"(unsafe file name "." for a project file)"},
      {"..", R"(unsafe file name ".." for a project file)"},
      {"mods/..", R"(unsafe file name "mods/.." for a project file)"},
      {"a\\..", R"(unsafe file name "a\\.." for a project file)"},
      {"dir/", R"(unsafe file name "dir/" for a project file)"},
      {std::string("a\0.jar", 6), R"(unsafe file name "a\x00.jar" for a project file)"},
  };
  for (const auto& c : unsafe) {
    const auto path = artifactPath(manifest, "mod", c.filename);
    ASSERT_FALSE(path.has_value()) << c.filename << " gave " << *path;
    EXPECT_EQ(path.error().Message(), c.message);
  }
}

// The lock's path is kept for its own file; another file of the project
// goes into its folder under the published name; `enabled` switches the
// suffix, and without it the locked state holds.
TEST(PackagePath, KeepsTheLockedFolderNameAndState) {
  const testing::ProjectDir dir;
  const project::Manifest manifest;
  // "AA" against the lock's "aa": the digests match regardless of letter case, so this counts as
  // the locked file and keeps the name Sodium.jar over the published one.
  const modrinth::VersionFiles same{.Hashes = {.Sha512 = "AA"}, .Filename = "sodium-0.6.0.jar"};
  const modrinth::VersionFiles next{.Hashes = {.Sha512 = "bb"}, .Filename = "x/sodium-0.6.1.jar"};
  const project::Package disabled{.Path = "mods/pack/Sodium.jar.disabled", .SHA512 = "aa"};
  const project::Package enabled{.Path = "mods/pack/Sodium.jar", .SHA512 = "aa"};
  // An empty `on` keeps the locked state, or means enabled when nothing is locked. For example,
  // `next` with `disabled` and no `on` takes the folder mods/pack from the lock, sodium-0.6.1.jar
  // from the published name, and the .disabled suffix from the locked state.
  const struct {
    const modrinth::VersionFiles& file;
    const project::Package* locked;
    std::optional<bool> on;
    std::string path;
  } cases[] = {
      {same, &disabled, std::nullopt, "mods/pack/Sodium.jar.disabled"},
      {same, &disabled, true, "mods/pack/Sodium.jar"},
      {same, &enabled, false, "mods/pack/Sodium.jar.disabled"},
      {next, &disabled, std::nullopt, "mods/pack/sodium-0.6.1.jar.disabled"},
      {next, &enabled, std::nullopt, "mods/pack/sodium-0.6.1.jar"},
      {next, nullptr, std::nullopt, "mods/sodium-0.6.1.jar"},
      {next, nullptr, false, "mods/sodium-0.6.1.jar.disabled"},
  };
  for (const auto& c : cases) {
    const auto path = packagePath(manifest, "mod", c.file, c.locked, c.on);
    ASSERT_TRUE(path.has_value()) << c.path << ": " << path.error().Message();
    EXPECT_EQ(*path, c.path);
  }
}

// A path made from a hostile lock path obeys the path rule as the lock's
// own paths do.
TEST(PackagePath, APathMadeFromTheLocksIsCheckedByThePathRule) {
  const testing::ProjectDir dir;
  const project::Manifest manifest;
  const modrinth::VersionFiles file{.Hashes = {.Sha512 = "aa"}, .Filename = "x.jar"};
  // Harmless as it stands, but enabling strips ".disabled" from "...disabled" and leaves
  // "mods/..". The rule therefore has to be applied to the finished path and not just to the one
  // read from the lock.
  const project::Package dots{.Path = "mods/...disabled", .SHA512 = "aa"};
  const auto path = packagePath(manifest, "mod", file, &dots, true);
  ASSERT_FALSE(path.has_value()) << *path;
  EXPECT_EQ(path.error().Message(), R"(unsafe path "mods/.." in lumvex.lock: it holds "..")");
}

}  // namespace
}  // namespace lumvex::install
