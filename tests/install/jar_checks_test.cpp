/*
 * Tests the checks that read the metadata inside jars and report what a mod loader would refuse at
 * start. Each test writes small jars into a temporary directory, lists them as checkedJar entries,
 * decodes a manifest for Minecraft 1.20.1 and compares only the kinds of the findings, in order.
 * The first test covers the full scope, loader by loader; the second covers the narrower scope
 * used before downloads.
 */
#include "install/jar_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/jar_builder.h"
#include "support/manifest_text.h"
#include "support/temp_dir.h"

namespace lumvex::install {
namespace {

using lumvex::testing::FabricJar;
using lumvex::testing::PluginJar;
using lumvex::testing::ZipBytes;
using lumvex::testing::ZipEntries;

// The dependencies are raw TOML placed after the [[mods]] table, so they must open with a table
// header of their own; bare keys would become keys of the mod.
std::string forgeJar(const std::string& modID, const std::string& dependencies) {
  return ZipBytes({{"META-INF/mods.toml", "[[mods]]\nmodId = \"" + modID + "\"\nversion = \"2.0\"\n" + dependencies}});
}

struct CheckCase {
  std::string name;
  std::string platform;
  ZipEntries jars;                 // by path in the project
  std::vector<std::string> kinds;  // of the findings, in order
};

// The rules at their edges: what counts as the same mod, as present, as
// met, for each loader's files.
TEST(CheckJars, FindsWhatTheLoaderWouldRefuse) {
  // Both jars of the first case bundle these same bytes, so the ID fabric-api-base occurs twice
  // without being a duplicate.
  const std::string module = FabricJar("fabric-api-base", "0.4");
  // Some rows traced: the range "<2" leaves out 2.1 and takes in 1.9, so only the second gives
  // "breaks". In the Forge row b is there and incompatible, c is absent, and 1.20.1 lies below
  // [1.21,), which gives three findings in that order. In the Quilt row q.jar and g.jar both claim
  // the ID q, while the loader requirements need no file. In the plugin row the plugin Shop does
  // not meet the mod's need for Shop, and a plugin x beside a mod x is no duplicate.
  const std::vector<CheckCase> cases = {
      {"copies bundled in two files are no duplicate",
       "fabric",
       {{"mods/a.jar", FabricJar("a", "1", "", {{"m.jar", module}})},
        {"mods/b.jar", FabricJar("b", "1", "", {{"m.jar", module}})}},
       {}},
      {"a provided alias duplicates an ID",
       "fabric",
       {{"mods/a.jar", FabricJar("a", "1", R"("provides": ["shared"])")}, {"mods/b.jar", FabricJar("shared", "1")}},
       {"duplicate-mod-id"}},
      {"breaks outside its range is no problem",
       "fabric",
       {{"mods/a.jar", FabricJar("a", "1", R"("breaks": {"b": "<2"})")}, {"mods/b.jar", FabricJar("b", "2.1")}},
       {}},
      {"breaks in its range",
       "fabric",
       {{"mods/a.jar", FabricJar("a", "1", R"("breaks": {"b": "<2"})")}, {"mods/b.jar", FabricJar("b", "1.9")}},
       {"breaks"}},
      {"a bundled mod meets a requirement, built-ins need no file",
       "fabric",
       {{"mods/a.jar", FabricJar("a", "1", R"("depends": {"lib": "*", "fabric-lifecycle-events-v1": "*"})")},
        {"mods/b.jar", FabricJar("b", "1", "", {{"lib.jar", FabricJar("lib", "1")}})}},
       {}},
      {"Forge: incompatible and a required mod",
       "forge",
       {{"mods/a.jar", forgeJar("a",
                                "[[dependencies.a]]\nmodId = \"b\"\ntype = \"incompatible\"\n"
                                "[[dependencies.a]]\nmodId = \"c\"\nmandatory = true\n"
                                "[[dependencies.a]]\nmodId = \"minecraft\"\nmandatory = true\n"
                                "versionRange = \"[1.21,)\"\n")},
        {"mods/b.jar", forgeJar("b", "")}},
       {"breaks", "missing-mod", "game-version"}},
      {"Quilt loads Fabric's mods beside its own",
       "quilt",
       {{"mods/q.jar", ZipBytes({{"quilt.mod.json", R"({"schema_version": 1, "quilt_loader": {"id": "q",
            "version": "1", "depends": ["quilt_loader", "f", "fabricloader"]}})"}})},
        {"mods/f.jar", FabricJar("f", "1", R"("depends": {"fabricloader": ">=0.15"})")},
        {"mods/g.jar", FabricJar("q", "2")}},
       {"duplicate-mod-id"}},
      // A project of no known loader reads every kind of metadata.
      {"plugins name plugins, not mods",
       "",
       {{"plugins/p.jar", PluginJar("name: x\n")},
        {"plugins/s.jar", PluginJar("name: Shop\n")},
        {"mods/f.jar", FabricJar("x", "1", R"("depends": {"Shop": "*"})")}},
       {"missing-mod"}},
      {"a plugin's api-version at the server's",
       "paper",
       {{"plugins/p.jar", PluginJar("name: P\napi-version: '1.20'\n")}},
       {}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so that no jar of an earlier row is left in it.
    lumvex::testing::TempDir dir;
    std::vector<checkedJar> jars;
    for (const auto& [path, bytes] : c.jars) {
      // The paths have a folder such as mods/ or plugins/ in front, which must exist before the
      // file can be written.
      std::filesystem::create_directories((dir.Path() / path).parent_path());
      lumvex::testing::WriteFile(dir.Path() / path, bytes);
      jars.push_back({.path = path, .content = dir.Path() / path});
    }
    auto manifest = project::DecodeManifest(
        lumvex::testing::ManifestText({.name = "P", .minecraft = "1.20.1", .platform = c.platform}), "lumvex.toml");
    ASSERT_TRUE(manifest) << manifest.error().Message();
    std::vector<std::string> kinds;
    for (const jarFinding& finding : checkJars(*manifest, jars, jarCheckScope::Everything)) {
      kinds.push_back(finding.kind);
    }
    // The whole list is compared, so an extra finding fails the case just as a missing one does.
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST(CheckJars, BeforeTheDownloadsOnlyWhatTheyCannotMend) {
  lumvex::testing::TempDir dir;
  lumvex::testing::WriteFile(dir.Path() / "a.jar", FabricJar("a", "1", R"("depends": {"later": "*"})"));
  // This jar also calls itself a, which makes the one expected finding. Its unmet Minecraft range,
  // the absent mod "later" of a.jar and the broken JSON of c.jar are not reported in this scope.
  lumvex::testing::WriteFile(dir.Path() / "b.jar", FabricJar("a", "2", R"("depends": {"minecraft": ">=1.21"})"));
  lumvex::testing::WriteFile(dir.Path() / "c.jar", ZipBytes({{"fabric.mod.json", "{"}}));
  // path is where the jar belongs in the project and content is where its bytes lie now. The two
  // differ here, as no mods folder exists in the directory.
  const std::vector<checkedJar> jars = {{.path = "mods/a.jar", .content = dir.Path() / "a.jar"},
                                        {.path = "mods/b.jar", .content = dir.Path() / "b.jar"},
                                        {.path = "mods/c.jar", .content = dir.Path() / "c.jar"}};
  auto manifest =
      project::DecodeManifest(lumvex::testing::ManifestText({.name = "P", .minecraft = "1.20.1", .platform = ""}), "m");
  ASSERT_TRUE(manifest);
  std::vector<std::string> kinds;
  for (const jarFinding& finding : checkJars(*manifest, jars, jarCheckScope::LastingProblems)) {
    kinds.push_back(finding.kind);
  }
  EXPECT_EQ(kinds, std::vector<std::string>{"duplicate-mod-id"});
}

}  // namespace
}  // namespace lumvex::install
