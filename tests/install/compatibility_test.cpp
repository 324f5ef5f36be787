/*
 * Pins the rules that decide whether a project version fits a manifest, and which of several
 * versions is taken. checkProject() judges one version by type, platform, loaders and side;
 * applicableVersion() goes through a list with the same refusals and leaves its pick in the
 * FullProject it was given. ProjectKind(), Supports(), SideFromManifest() and loadersOfKind() are
 * tested on their own. The tables compare whole error messages, so a change of wording in the code
 * fails here as well as a change of rule.
 */
#include "install/compatibility.h"

#include <gtest/gtest.h>

namespace lumvex::install {
namespace {

// Minecraft is the same for every manifest: the tables vary only platform and side.
project::Manifest manifestFor(const std::string& platform, const std::string& side) {
  project::Manifest manifest;
  manifest.Project.Platform = platform;
  manifest.Project.Side = side;
  manifest.Project.Minecraft = "1.21.1";
  return manifest;
}

// The title is fixed because the expected errors quote it, as in mod "Thing". Tests of
// applicableVersion() pass no loaders and an empty environment here, since the versions in their
// lists bring their own.
FullProject projectVersion(const std::string& type, std::vector<std::string> loaders, const std::string& environment) {
  FullProject fp;
  fp.Project.Title = "Thing";
  fp.Project.ProjectType = type;
  fp.Version.Loaders = std::move(loaders);
  fp.Version.Environment = environment;
  return fp;
}

TEST(Compatibility, CheckProjectDecisionTable) {
  struct Case {
    std::string platform, side, type;
    std::vector<std::string> loaders;
    std::string environment;
    std::string error;  // empty: accepted
  };
  // The rows also fix the order of the tests. A mod on paper is refused for the platform although
  // its loader list says paper, and a forge mod on fabric with unknown sides is still refused for
  // its loader. The manifest's neo_forge accepts both spellings of the loader, while the message
  // says neoforge. An empty side in the manifest leaves two blanks in "the  side".
  const Case cases[] = {
      // Platform and loader tests of mods and plugins.
      {"neo_forge", "client", "mod", {"neoforge"}, "client_and_server", ""},
      {"neo_forge", "client", "mod", {"neo_forge"}, "client_and_server", ""},
      {"neo_forge", "client", "mod", {"fabric"}, "client_and_server", R"(mod "Thing" has no neoforge version)"},
      {"vanilla", "client", "mod", {"fabric"}, "client_and_server", R"(mod "Thing" cannot be installed on vanilla)"},
      {"paper", "server", "mod", {"paper"}, "client_and_server", R"(mod "Thing" cannot be installed on paper)"},
      {"fabric", "client", "mod", {"forge"}, "client_and_server", R"(mod "Thing" has no fabric version)"},
      // Quilt loads Fabric's mods; Fabric does not load Quilt's.
      {"quilt", "client", "mod", {"quilt"}, "client_and_server", ""},
      {"quilt", "client", "mod", {"fabric"}, "client_and_server", ""},
      {"quilt", "client", "mod", {"forge"}, "client_and_server", R"(mod "Thing" has no quilt version)"},
      {"fabric", "client", "mod", {"quilt"}, "client_and_server", R"(mod "Thing" has no fabric version)"},
      {"quilt", "server", "plugin", {"paper"}, "server_only", R"(plugin "Thing" cannot be installed on quilt)"},
      {"fabric",
       "client",
       "plugin",
       {"fabric"},
       "client_and_server",
       R"(plugin "Thing" cannot be installed on fabric)"},
      {"paper", "server", "plugin", {"spigot"}, "server_only", R"(plugin "Thing" has no paper version)"},
      {"paper", "server", "plugin", {"paper"}, "dedicated_server_only", ""},
      // Side tests.
      {"fabric", "client", "mod", {"fabric"}, "server_only", ""},
      {"fabric",
       "client",
       "mod",
       {"fabric"},
       "dedicated_server_only",
       R"(project "Thing" does not support the client side)"},
      {"fabric", "both", "mod", {"fabric"}, "dedicated_server_only", ""},
      {"fabric", "server", "mod", {"fabric"}, "client_only", R"(project "Thing" does not support the server side)"},
      {"fabric", "client", "mod", {"fabric"}, "somewhere", R"(project "Thing" does not support the client side)"},
      // Sides never declared (the service's "unknown", or no environment) are no refusal.
      {"fabric", "both", "mod", {"fabric"}, "", ""},
      {"paper", "server", "plugin", {"paper"}, "unknown", ""},
      {"fabric", "", "mod", {"fabric"}, "unknown", ""},
      {"fabric", "client", "mod", {"forge"}, "unknown", R"(mod "Thing" has no fabric version)"},
      {"fabric", "server", "shader", {}, "unknown", R"(shader "Thing" cannot be installed in a server project)"},
      {"fabric", "", "mod", {"fabric"}, "client_and_server", R"(project "Thing" does not support the  side)"},
      // Shaders and resource packs look only at the side.
      {"vanilla", "client", "shader", {}, "", ""},
      {"vanilla", "both", "resourcepack", {"x"}, "nonsense", ""},
      {"vanilla", "", "shader", {}, "client_only", ""},
      {"fabric",
       "server",
       "shader",
       {},
       "client_and_server",
       R"(shader "Thing" cannot be installed in a server project)"},
      {"fabric", "server", "resourcepack", {}, "", R"(resourcepack "Thing" cannot be installed in a server project)"},
      // Data packs have no platform test.
      {"paper", "server", "datapack", {}, "", ""},
      {"vanilla", "", "datapack", {}, "", ""},
      {"vanilla", "server", "datapack", {}, "client_only", R"(project "Thing" does not support the server side)"},
      {"vanilla", "", "datapack", {}, "client_only", R"(project "Thing" does not support the  side)"},
      // Other types: side test only.
      {"vanilla", "client", "modpack", {}, "client_and_server", ""},
      {"vanilla", "server", "modpack", {}, "client_only", R"(project "Thing" does not support the server side)"},
  };
  for (const auto& c : cases) {
    const auto result = checkProject(manifestFor(c.platform, c.side), projectVersion(c.type, c.loaders, c.environment));
    if (c.error.empty()) {
      // GoogleTest evaluates the streamed text only when the expectation fails, so error() is read
      // only where there is an error.
      EXPECT_TRUE(result.has_value()) << c.type << " " << c.platform << " " << c.side << " " << c.environment << ": "
                                      << result.error().Message();
    } else {
      // ASSERT leaves the test here if the version was accepted; the next line would otherwise
      // read an error that does not exist.
      ASSERT_FALSE(result.has_value()) << c.error;
      EXPECT_EQ(result.error().Message(), c.error);
    }
  }
}

// The platform matters only when the type is "mod" and the loaders mix both sorts: bukkit, fabric,
// forge and paper together are a plugin on paper or folia, and a mod on fabric or vanilla. With
// plugin loaders alone the answer is plugin even on fabric, and an empty loader list stays a mod.
TEST(Compatibility, ProjectKindFromTypeAndLoaders) {
  struct Case {
    std::string type;
    std::vector<std::string> loaders;
    std::string platform;
    std::string kind;
  };
  const Case cases[] = {
      // The service's v2 folds plugins and data packs into "mod".
      {"mod", {"bukkit", "paper", "spigot"}, "paper", "plugin"},
      {"mod", {"bukkit", "paper", "spigot"}, "fabric", "plugin"},
      {"mod", {"velocity", "waterfall"}, "vanilla", "plugin"},
      {"mod", {"datapack"}, "fabric", "datapack"},
      {"mod", {"datapack"}, "paper", "datapack"},
      // Mod and plugin loaders together: the platform decides.
      {"mod", {"bukkit", "fabric", "forge", "paper"}, "paper", "plugin"},
      {"mod", {"bukkit", "fabric", "forge", "paper"}, "folia", "plugin"},
      {"mod", {"bukkit", "fabric", "forge", "paper"}, "fabric", "mod"},
      {"mod", {"bukkit", "fabric", "forge", "paper"}, "vanilla", "mod"},
      {"mod", {"bukkit", "neoforge"}, "neo_forge", "mod"},
      // Real mods, and data packs shipped beside a mod.
      {"mod", {"fabric", "quilt"}, "paper", "mod"},
      {"mod", {"datapack", "fabric"}, "fabric", "mod"},
      {"mod", {}, "paper", "mod"},
      // Other types are kept, whatever the loaders.
      {"plugin", {"fabric"}, "fabric", "plugin"},
      {"datapack", {"datapack"}, "paper", "datapack"},
      {"shader", {"iris"}, "fabric", "shader"},
      {"modpack", {"bukkit"}, "paper", "modpack"},
  };
  for (const auto& c : cases) {
    modrinth::DetailedProject project;
    project.ProjectType = c.type;
    project.Loaders = c.loaders;
    EXPECT_EQ(ProjectKind(project, c.platform), c.kind)
        << c.type << " on " << c.platform << " with " << ::testing::PrintToString(c.loaders);
  }
}

// Supports() is stricter than checkProject(): an empty environment supports nothing here, though
// checkProject() lets undeclared sides pass, so that leniency has to come from outside Supports().
// "server_only" includes the client, unlike "dedicated_server_only" in the table above.
// SideFromManifest() minds the case: "Client" with a capital gives Side::None.
TEST(Compatibility, EnvironmentSides) {
  EXPECT_TRUE(Supports("server_only", Side::Client));
  EXPECT_TRUE(Supports("singleplayer_only", Side::Client));
  EXPECT_FALSE(Supports("singleplayer_only", Side::Server));
  EXPECT_TRUE(Supports("client_or_server", Side::Server));
  EXPECT_FALSE(Supports("client_only", Side::None));
  EXPECT_FALSE(Supports("", Side::Both));
  EXPECT_EQ(SideFromManifest("Client"), Side::None);
}

TEST(Compatibility, ApplicableVersionTakesTheFirstAcceptedInServiceOrder) {
  const auto manifest = manifestFor("fabric", "client");
  modrinth::Version a, b, c;
  // A has the right loader but not the client side, so it is passed over. B and C both fit, and B
  // is taken because it comes first.
  a.ID = "A", a.Loaders = {"fabric"}, a.Environment = "dedicated_server_only";
  b.ID = "B", b.Loaders = {"fabric"}, b.Environment = "client_only";
  c.ID = "C", c.Loaders = {"fabric"}, c.Environment = "client_and_server";
  FullProject fp = projectVersion("mod", {}, "");
  ASSERT_TRUE(applicableVersion({a, b, c}, manifest, fp).has_value());
  EXPECT_EQ(fp.Version.ID, "B");

  // All refused: the last one's error, and the version cleared.
  b.Environment = "dedicated_server_only";
  // Now A and B fail on the side and C on its loader. The expected message is about the loader,
  // which shows that it is C's error that is returned.
  c.Loaders = {"forge"};
  // fp still holds B from the call above, so the empty ID checked below shows that a failed call
  // clears the old pick instead of leaving it for the caller to install.
  const auto refused = applicableVersion({a, b, c}, manifest, fp);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().Message(), R"(mod "Thing" has no fabric version)");
  EXPECT_EQ(fp.Version.ID, "");

  // An empty list has no last refusal to pass on, so it gets a message of its own.
  EXPECT_EQ(applicableVersion({}, manifest, fp).error().Message(), R"(no valid versions found for project "Thing")");
}

// A Quilt project takes a mod's newest fitting Quilt version, and a Fabric
// one only where no Quilt version fits; other kinds keep the service's order.
TEST(Compatibility, QuiltTakesQuiltVersionsBeforeFabricOnes) {
  const auto manifest = manifestFor("quilt", "client");
  const auto version = [](const std::string& id, std::vector<std::string> loaders, const std::string& environment) {
    modrinth::Version v;
    v.ID = id, v.Loaders = std::move(loaders), v.Environment = environment;
    return v;
  };
  struct Case {
    std::string type;
    std::vector<modrinth::Version> versions;
    std::string chosen;
  };
  // In the first row Q2 wins although F3 is newer. FQ names both loaders and counts as a Quilt
  // version, so it beats the older Q1. In the third row Q1 is refused for its side and the newest
  // Fabric version, F2, is taken rather than F1. The datapack row has a quilt loader on the older
  // D1 and still takes D2, because only mods are reordered.
  const Case cases[] = {
      {"mod",
       {version("F3", {"fabric"}, "client_and_server"), version("Q2", {"quilt"}, "client_and_server"),
        version("Q1", {"quilt"}, "client_and_server")},
       "Q2"},
      {"mod",
       {version("FQ", {"fabric", "quilt"}, "client_and_server"), version("Q1", {"quilt"}, "client_and_server")},
       "FQ"},
      // The Quilt version does not fit the side: the Fabric one does.
      {"mod",
       {version("F2", {"fabric"}, "client_and_server"), version("Q1", {"quilt"}, "dedicated_server_only"),
        version("F1", {"fabric"}, "client_and_server")},
       "F2"},
      {"datapack", {version("D2", {"datapack"}, ""), version("D1", {"quilt"}, "")}, "D2"},
  };
  for (const Case& c : cases) {
    // A fresh fp for each row keeps one row's pick from showing up in the next; its type is what
    // turns the Quilt preference on or off.
    FullProject fp = projectVersion(c.type, {}, "");
    ASSERT_TRUE(applicableVersion(c.versions, manifest, fp).has_value()) << c.chosen;
    EXPECT_EQ(fp.Version.ID, c.chosen);
  }
}

// The loaders the service is asked for: code projects on Quilt take Fabric's
// mods too, Quilt's first; the other kinds are not asked by loader.
TEST(Compatibility, LoadersAskedForAKind) {
  // The order within a list counts, since the vectors are compared element by element. The names
  // are the service's, so the platform neo_forge becomes the loader neoforge.
  const struct {
    std::string kind, platform;
    std::vector<std::string> loaders;
  } cases[] = {
      {"mod", "quilt", {"quilt", "fabric"}}, {"mod", "fabric", {"fabric"}}, {"mod", "neo_forge", {"neoforge"}},
      {"plugin", "paper", {"paper"}},        {"resourcepack", "quilt", {}}, {"shader", "fabric", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(loadersOfKind(c.kind, c.platform), c.loaders) << c.kind << " on " << c.platform;
}

}  // namespace
}  // namespace lumvex::install
