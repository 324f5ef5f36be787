/*
 * Pins down how a project type and a file name from the service become a path inside the project.
 * The type picks the directory, which the manifest can override, and only the last element of the
 * name is kept, so that a name cannot lead out of that directory. What cannot be placed is an
 * error that quotes the input.
 */
#include "install/artifact_path.h"

#include <gtest/gtest.h>

namespace lumvex::install {
namespace {

TEST(ArtifactPath, EachTypeGoesToItsDirectoryUnderItsLastPathElement) {
  struct Case {
    std::string type;
    std::string filename;
    std::string path;
  };
  // Both slashes separate elements on every platform: "..\\..\\evil.jar" is cut to "evil.jar" and
  // lands in mods. Three dots are an ordinary name, unlike "." and "..".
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
  project::Manifest manifest;
  for (const Case& c : cases) {
    const auto path = artifactPath(manifest, c.type, c.filename);
    ASSERT_TRUE(path.has_value()) << c.filename << ": " << path.error().Message();
    EXPECT_EQ(*path, c.path) << c.filename;
  }

  // An override replaces the whole default directory, and the name is still cut to its last
  // element.
  manifest.Paths = project::Paths{.Mods = "instance/mods"};
  EXPECT_EQ(artifactPath(manifest, "mod", "x/sodium.jar"), "instance/mods/sodium.jar");
}

TEST(ArtifactPath, RefusesOtherTypesAndNamesThatAreNoFile) {
  project::Manifest manifest;
  const auto modpack = artifactPath(manifest, "modpack", "pack.mrpack");
  ASSERT_FALSE(modpack.has_value());
  EXPECT_EQ(modpack.error().Message(), R"(unsupported Modrinth project type "modpack")");

  // The explicit length of 6 keeps the NUL byte, where a plain literal would end after "a".
  // Messages show the name escaped: a backslash doubled, the NUL as \x00.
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

}  // namespace
}  // namespace lumvex::install
