/*
 * Checks what ReadJarBytes gets out of mod and plugin archives that are built in memory for
 * Fabric, Quilt, Forge, NeoForge, Bukkit and Paper. Most tests send their bytes through a small
 * helper that turns an error into a test failure, then compare the list of declared mods, in which
 * the outer mod precedes the bundled ones. When an archive holds metadata for several loaders, the
 * platform argument decides which is used. The malformed cases call the reader directly, because
 * there the error is the expected result.
 */
#include "jarmeta/read_jar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/jar_builder.h"

namespace lumvex::jarmeta {
namespace {

using lumvex::testing::FabricJar;
using lumvex::testing::PluginJar;
using lumvex::testing::ZipBytes;
using ::testing::ElementsAre;

// Keeps order and duplicates, so the ElementsAre checks on its result also test the order in which
// references were declared.
std::vector<std::string> ids(const std::vector<ModReference>& references) {
  std::vector<std::string> out;
  for (const ModReference& reference : references) out.push_back(reference.id);
  return out;
}

// ADD_FAILURE lets the function go on, which it must since it returns a value. A failed read thus
// yields empty metadata, and callers check the size or use at(0) before relying on an element.
JarMetadata read(const std::string& bytes, std::string_view platform = "") {
  auto metadata = ReadJarBytes(bytes, "a.jar", platform);
  if (!metadata) ADD_FAILURE() << metadata.error().Message();
  return metadata.value_or(JarMetadata{});
}

// The archives are built from the inside out, because each outer jar needs the finished bytes of
// the one it bundles. Extra metadata is passed as raw JSON members.
TEST(ReadJar, FabricModWithItsBundledJarsDepthFirst) {
  const std::string inner = FabricJar("inner-lib", "0.1");
  const std::string library = FabricJar("library", "2.0", R"("provides": ["lib-alias"])", {{"inner.jar", inner}});
  const std::string jar = FabricJar("alpha", "1.0.0",
                                    R"("depends": {"minecraft": "~1.20.1", "fabricloader": [">=0.15", "0.14.x"]},
                                       "breaks": {"optifabric": "*"})",
                                    {{"library.jar", library}});
  const JarMetadata metadata = read(jar, "fabric");
  ASSERT_EQ(metadata.mods.size(), 3u);
  const DeclaredMod& alpha = metadata.mods[0];
  EXPECT_EQ(alpha.id, "alpha");
  EXPECT_EQ(alpha.version, "1.0.0");
  EXPECT_EQ(alpha.bundledAt, "");
  EXPECT_THAT(ids(alpha.depends), ElementsAre("minecraft", "fabricloader"));
  // A single range string and a list of ranges both end up in ranges, with the list's order kept.
  EXPECT_THAT(alpha.depends[1].ranges, ElementsAre(">=0.15", "0.14.x"));
  EXPECT_THAT(ids(alpha.breaks), ElementsAre("optifabric"));
  EXPECT_EQ(metadata.mods[1].id, "library");
  EXPECT_THAT(metadata.mods[1].provides, ElementsAre("lib-alias"));
  EXPECT_EQ(metadata.mods[1].bundledAt, "META-INF/jars/library.jar");
  EXPECT_EQ(metadata.mods[2].id, "inner-lib");
  // Each nesting level adds its path after "!/", so the place of a jar within a jar can be told
  // from one in the outer archive.
  EXPECT_EQ(metadata.mods[2].bundledAt, "META-INF/jars/library.jar!/META-INF/jars/inner.jar");
}

TEST(ReadJar, QuiltModPreferredOnQuiltAndItsOptionalDependenciesLeftOut) {
  // Covers the forms an entry can take: a plain string, an object, an optional object and a list
  // of alternatives. Of the four depends entries only the first two survive, as neither "extras"
  // nor the either/or pair is a firm requirement on one mod.
  const std::string quilt = R"({"schema_version": 1, "quilt_loader": {
      "group": "org.example", "id": "beta", "version": "3.0",
      "provides": ["beta-api", {"id": "org.example:beta-core", "version": "3.0"}],
      "depends": ["quilt_loader", {"id": "minecraft", "versions": [">=1.20", "1.19.4"]},
                  {"id": "extras", "optional": true}, [{"id": "either"}, {"id": "or"}]],
      "breaks": [{"id": "gamma", "versions": "<2"}]}})";
  // The two files carry different ids, so the id that comes back reveals which of them was read.
  const std::string jar =
      ZipBytes({{"fabric.mod.json", R"({"id": "beta-fabric", "version": "3.0"})"}, {"quilt.mod.json", quilt}});
  const JarMetadata onQuilt = read(jar, "quilt");
  ASSERT_EQ(onQuilt.mods.size(), 1u);
  const DeclaredMod& beta = onQuilt.mods[0];
  EXPECT_EQ(beta.format, MetadataFormat::Quilt);
  EXPECT_EQ(beta.id, "beta");
  // The group in front of the colon is dropped: "org.example:beta-core" becomes "beta-core".
  EXPECT_THAT(beta.provides, ElementsAre("beta-api", "beta-core"));
  EXPECT_THAT(ids(beta.depends), ElementsAre("quilt_loader", "minecraft"));
  EXPECT_THAT(beta.depends[1].ranges, ElementsAre(">=1.20", "1.19.4"));
  EXPECT_THAT(ids(beta.breaks), ElementsAre("gamma"));
  EXPECT_EQ(read(jar, "fabric").mods.at(0).id, "beta-fabric");
}

TEST(ReadJar, ForgeAndNeoForgeModsWithTheirDependencyTypes) {
  // The raw string needs its own delimiter, since version ranges such as "[47,)" contain the very
  // characters that would end a plain one. Dependencies state their kind through either mandatory
  // or type, and both spellings are tested.
  const std::string toml = R"toml(modLoader = "javafml"
loaderVersion = "[47,)"
[[mods]]
modId = "delta"
version = "${file.jarVersion}"
[[mods]]
modId = "delta_api"
[[dependencies.delta]]
modId = "forge"
mandatory = true
versionRange = "[47,)"
[[dependencies.delta]]
modId = "jei"
mandatory = false
[[dependencies.delta]]
modId = "minecraft"
type = "required"
versionRange = "[1.20.1,1.20.2)"
[[dependencies.delta]]
modId = "rubidium"
type = "incompatible"
)toml";
  const std::string jar =
      ZipBytes({{"META-INF/mods.toml", toml}, {"META-INF/neoforge.mods.toml", "[[mods]]\nmodId = \"delta_neo\"\n"}});
  const JarMetadata onForge = read(jar, "forge");
  ASSERT_EQ(onForge.mods.size(), 2u);
  const DeclaredMod& delta = onForge.mods[0];
  EXPECT_EQ(delta.format, MetadataFormat::Forge);
  EXPECT_EQ(delta.id, "delta");
  // Four dependencies are declared: forge is mandatory and minecraft required, so they stay; jei
  // is not mandatory and disappears; rubidium is incompatible and moves to breaks.
  EXPECT_THAT(ids(delta.depends), ElementsAre("forge", "minecraft"));
  EXPECT_THAT(delta.depends[1].ranges, ElementsAre("[1.20.1,1.20.2)"));
  EXPECT_THAT(ids(delta.breaks), ElementsAre("rubidium"));
  EXPECT_EQ(onForge.mods[1].id, "delta_api");
  EXPECT_EQ(read(jar, "neoforge").mods.at(0).id, "delta_neo");
}

// Here the bundled jar is found through the path listed in the jarjar metadata, and that path
// becomes bundledAt unchanged.
TEST(ReadJar, ForgeJarInJar) {
  const std::string inner = ZipBytes({{"META-INF/mods.toml", "[[mods]]\nmodId = \"bundled\"\n"}});
  const std::string jar =
      ZipBytes({{"META-INF/mods.toml", "[[mods]]\nmodId = \"outer\"\n"},
                {"META-INF/jarjar/metadata.json", R"({"jars": [{"path": "META-INF/jarjar/b.jar"}]})"},
                {"META-INF/jarjar/b.jar", inner}});
  const JarMetadata metadata = read(jar, "forge");
  ASSERT_EQ(metadata.mods.size(), 2u);
  EXPECT_EQ(metadata.mods[1].id, "bundled");
  EXPECT_EQ(metadata.mods[1].bundledAt, "META-INF/jarjar/b.jar");
}

TEST(ReadJar, PluginsOfBukkitAndPaper) {
  // The soft dependency on Essentials must not appear among depends, as the plugin works without
  // it.
  const JarMetadata bukkit = read(PluginJar("name: Shop\nversion: 2.1\napi-version: 1.20\n"
                                            "depend: [Vault, WorldGuard]\nsoftdepend: [Essentials]\n"),
                                  "paper");
  ASSERT_EQ(bukkit.mods.size(), 1u);
  EXPECT_EQ(bukkit.mods[0].format, MetadataFormat::Plugin);
  EXPECT_EQ(bukkit.mods[0].id, "Shop");
  EXPECT_EQ(bukkit.mods[0].apiVersion, "1.20");  // as written, not the number 1.2
  EXPECT_THAT(ids(bukkit.mods[0].depends), ElementsAre("Vault", "WorldGuard"));

  // Vault says nothing about being required and counts as a dependency, whereas Dynmap opts out
  // with "required: false".
  const std::string paper =
      "name: Maps\napi-version: '1.21'\ndependencies:\n  server:\n"
      "    Vault:\n      load: BEFORE\n    Dynmap:\n      required: false\n";
  // With both descriptors present, the Paper one wins and the jar counts as one plugin, not two.
  const JarMetadata maps = read(ZipBytes({{"paper-plugin.yml", paper}, {"plugin.yml", "name: MapsLegacy\n"}}), "paper");
  ASSERT_EQ(maps.mods.size(), 1u);
  EXPECT_EQ(maps.mods[0].id, "Maps");
  EXPECT_EQ(maps.mods[0].apiVersion, "1.21");
  EXPECT_THAT(ids(maps.mods[0].depends), ElementsAre("Vault"));
}

TEST(ReadJar, WhatDeclaresNothing) {
  // Bytes that are no archive at all give an empty result, not an error. Compare the truncated
  // archive in the last test, which does fail.
  EXPECT_TRUE(read("jar bytes").mods.empty());
  EXPECT_TRUE(read(ZipBytes({{"com/example/Lib.class", "cafebabe"}})).mods.empty());
  // A listed bundled jar that is not in the archive is the loader's problem.
  EXPECT_EQ(read(FabricJar("x", "1", R"("jars": [{"file": "META-INF/jars/gone.jar"}])")).mods.size(), 1u);
}

TEST(ReadJar, MalformedMetadataFailsWithWhatIsWrong) {
  struct Case {
    std::string entry, text, message;
  };
  // The type is spelled out because a loop over bare nested braces could not deduce it.
  for (const Case& c : std::initializer_list<Case>{
           {"fabric.mod.json", "{\"id\": 7}", "fabric.mod.json of a.jar: id is not a string"},
           {"fabric.mod.json", "{\"id\": \"x\", \"depends\": {\"y\": 1}}",
            "fabric.mod.json of a.jar: depends.y is neither a string nor a list"},
           {"fabric.mod.json", "{", "fabric.mod.json of a.jar: not valid JSON: incomplete JSON"},
           {"quilt.mod.json", "{}", "quilt.mod.json of a.jar: quilt_loader is missing or not an object"},
           {"META-INF/mods.toml", "[[mods]]\nversion = \"1\"\n", "META-INF/mods.toml of a.jar: a mod has no modId"},
           {"plugin.yml", "version: 1\n", "plugin.yml of a.jar: name is missing"},
           {"plugin.yml", "name: [a\n",
            "plugin.yml of a.jar: not valid YAML: yaml-cpp: error at line 2, column 1: end of sequence flow not found"},
       }) {
    // No platform is given, so the single entry in the archive determines which parser runs.
    auto metadata = ReadJarBytes(ZipBytes({{c.entry, c.text}}), "a.jar", "");
    ASSERT_FALSE(metadata) << c.text;
    // The full text is compared, including the part that comes from the JSON and YAML parsers, so
    // an update of those libraries can require new expectations here.
    EXPECT_EQ(metadata.error().Message(), c.message);
  }
  // Starts with the signature of a zip entry, so it is taken for an archive and fails when opened.
  // Only the start of the message is checked.
  auto broken = ReadJarBytes(std::string("PK\x03\x04 cut short", 15), "a.jar", "");
  ASSERT_FALSE(broken);
  EXPECT_THAT(broken.error().Message(), ::testing::StartsWith("read zip archive a.jar: "));
}

}  // namespace
}  // namespace lumvex::jarmeta
