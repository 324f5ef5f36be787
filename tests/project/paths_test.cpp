/*
 * Checks how install directories and file names are joined, and how the two tidying functions
 * differ. Directory accessors return the configured text with forward slashes but otherwise
 * untidied, while file accessors append the name and clean the whole. CleanPath resolves ".." by
 * its text alone, whereas NormalPath leaves it in place so that a later check can still see it.
 * Each test walks a table of inputs and expected strings.
 */
#include "project/paths.h"

#include <gtest/gtest.h>

namespace lumvex::project {
namespace {

// Directory and file accessors of one kind, chosen by the test table.
struct Kind {
  // These are member function pointers, so one loop can run the same checks on each kind of
  // directory without repeating the calls.
  std::string (Paths::*directory)() const;
  std::string (Paths::*file)(std::string_view) const;
};
constexpr Kind kMods{&Paths::ModsPath, &Paths::ModPath};
constexpr Kind kResourcePacks{&Paths::ResourcePacksPath, &Paths::ResourcePackPath};
constexpr Kind kDatapacks{&Paths::DatapacksPath, &Paths::DatapackPath};
constexpr Kind kShaders{&Paths::ShadersPath, &Paths::ShaderPath};
constexpr Kind kPlugins{&Paths::PluginsPath, &Paths::PluginPath};

TEST(Paths, DefaultsAndConfiguredDirectories) {
  const Paths none;
  Paths configured;
  configured.Mods = "./custom/";
  configured.Plugins = "/srv/mc/plugins";
  // Cleaning cancels saves against the ".." after it, which leaves world2/datapacks for the file
  // path.
  configured.Datapacks = "saves//../world2/./datapacks";
  Paths shadersOnly;
  shadersOnly.Shaders = "instance/shaders";

  struct Case {
    // A reference, so the Paths objects have to outlive the table; they are locals declared ahead
    // of it.
    const Paths& paths;
    Kind kind;
    std::string name;
    std::string directory;
    std::string file;
  };
  // An empty file name gives the cleaned directory without a trailing separator: "./custom/"
  // becomes custom.
  const std::vector<Case> cases{
      {none, kMods, "a.jar", "mods", "mods/a.jar"},
      {none, kResourcePacks, "r.zip", "resourcepacks", "resourcepacks/r.zip"},
      {none, kDatapacks, "b.zip", "world/datapacks", "world/datapacks/b.zip"},
      {none, kShaders, "s.zip", "shaderpacks", "shaderpacks/s.zip"},
      {none, kPlugins, "p.jar", "plugins", "plugins/p.jar"},
      {none, kMods, "", "mods", "mods"},
      {configured, kMods, "a.jar", "./custom/", "custom/a.jar"},
      {configured, kPlugins, "p.jar", "/srv/mc/plugins", "/srv/mc/plugins/p.jar"},
      {configured, kDatapacks, "d.zip", "saves//../world2/./datapacks", "world2/datapacks/d.zip"},
      {configured, kMods, "", "./custom/", "custom"},
      {shadersOnly, kShaders, "s.zip", "instance/shaders", "instance/shaders/s.zip"},
      {shadersOnly, kMods, "a.jar", "mods", "mods/a.jar"},
      {shadersOnly, kResourcePacks, "r.zip", "resourcepacks", "resourcepacks/r.zip"},
      {shadersOnly, kDatapacks, "b.zip", "world/datapacks", "world/datapacks/b.zip"},
      {shadersOnly, kPlugins, "p.jar", "plugins", "plugins/p.jar"},
  };
  for (const Case& c : cases) {
    // The inner parentheses are required, since a call binds tighter than the .* operator.
    EXPECT_EQ((c.paths.*c.kind.directory)(), c.directory);
    EXPECT_EQ((c.paths.*c.kind.file)(c.name), c.file) << c.directory << " + " << c.name;
  }
}

TEST(Paths, ConfiguredDirectoriesTakeEitherSeparator) {
  Paths windows;
  windows.Mods = "instance\\mods";
  EXPECT_EQ(windows.ModsPath(), "instance/mods");
  EXPECT_EQ(windows.ModPath("a.jar"), "instance/mods/a.jar");
}

TEST(Paths, CleanPath) {
  // A ".." removes the component before it, is kept at the start of a relative path, and is
  // dropped at the root: a/../../b gives ../b, but //a/../../b gives /b. A path with nothing left
  // becomes ".".
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "."},       {".", "."},    {"./", "."},           {"a//b", "a/b"},         {"./a/./b/", "a/b"},
      {"a/../b", "b"}, {"a/..", "."}, {"../a", "../a"},      {"a/../../b", "../b"},   {"../../x/..", "../.."},
      {"/", "/"},      {"/..", "/"},  {"//a/../../b", "/b"}, {"/a/b/../c/.", "/a/c"}, {"a/b/c/../../..", "."},
  };
  for (const auto& [path, cleaned] : cases) EXPECT_EQ(CleanPath(path), cleaned) << path;
}

// The form paths read from the project files are held in: tidied like
// CleanPath, but nothing that the path rule refuses is tidied away.
TEST(Paths, NormalPath) {
  // An empty path stays empty here, where CleanPath gives ".", so it can still be refused as
  // empty. A drive prefix and a leading separator survive for the same reason.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"mods/a.jar", "mods/a.jar"},
      {"./mods/a.jar", "mods/a.jar"},
      {"mods/./a.jar", "mods/a.jar"},
      {"mods//a.jar", "mods/a.jar"},
      {"mods/a.jar/", "mods/a.jar"},
      {"mods\\a.jar", "mods/a.jar"},
      {".", "."},
      {"./", "."},
      {"", ""},
      {"/", "/"},
      {"//etc/passwd", "/etc/passwd"},
      {"\\etc\\passwd", "/etc/passwd"},
      {"mods/../../outside", "mods/../../outside"},
      {"./mods/x/../.git/hooks", "mods/x/../.git/hooks"},
      {"C:\\evil.bat", "C:/evil.bat"},
  };
  for (const auto& [path, normal] : cases) {
    EXPECT_EQ(NormalPath(path), normal) << path;
    // Without "..", both forms are one: a normal path compares equal to the
    // cleaned paths lumvex builds.
    if (normal.find("..") == std::string::npos && !path.empty()) {
      EXPECT_EQ(CleanPath(WithForwardSlashes(path)), normal) << path;
    }
  }
}

}  // namespace
}  // namespace lumvex::project
