// Answers recorded from the live service, decoded as they are and run
// through version choice and install locations.
#include <gtest/gtest.h>
#include <boost/json/parse.hpp>

#include "install/artifact_path.h"
#include "install/compatibility.h"
#include "modrinth/decode_json.h"
#include "support/live_samples.h"

namespace lumvex::install {
namespace {

using testing::LiveSample;

// A sample that fails to decode is reported with its name but does not end the test. ADD_FAILURE
// also works in a function that returns a value, where ASSERT_* would not compile. The caller goes
// on with a default T, so later checks may fail too.
template <class T>
T decodeSample(const std::string& name) {
  Result<T> decoded = modrinth::decodeJSON<T>(boost::json::parse(LiveSample(name)));
  if (!decoded) ADD_FAILURE() << name << ": " << decoded.error().Message();
  return decoded.value_or(T{});
}

project::Manifest manifestFor(const std::string& platform, const std::string& side) {
  project::Manifest manifest;
  manifest.Project = {.Name = "Pack", .Minecraft = "1.21.11", .Platform = platform, .Side = side};
  return manifest;
}

struct Choice {
  std::string kind;
  std::string versionNumber;
  std::string path;
};

// What an install would take from the samples of one project.
Result<Choice> choose(const project::Manifest& manifest, const std::string& projectSample,
                      const std::string& versionsSample) {
  FullProject fp;
  fp.Project = decodeSample<modrinth::DetailedProject>(projectSample);
  // The kind depends on the platform and overrides the type the service gave: LuckPerms is
  // recorded as "mod" but becomes "plugin" on paper. This has to come before the next two steps,
  // because both the version choice and the folder, plugins/ or mods/, are worked out from it.
  fp.Project.ProjectType = ProjectKind(fp.Project, manifest.Project.Platform);
  LUMVEX_TRY(applicableVersion(decodeSample<std::vector<modrinth::Version>>(versionsSample), manifest, fp));
  // The name comes from the first file of the chosen version; at(0) throws if the version lists no
  // files.
  LUMVEX_TRY_ASSIGN(std::string path, artifactPath(manifest, fp.Project.ProjectType, fp.Version.Files.at(0).Filename));
  return Choice{fp.Project.ProjectType, fp.Version.VersionNumber, path};
}

TEST(LiveSamples, ProjectsAreChosenAndPlacedByTheirKind) {
  struct Case {
    std::string platform, side, project, versions;
    std::string kind, versionNumber, path;
  };
  const Case cases[] = {
      // A plugin typed "mod"; its versions carry "environment": "unknown".
      {"paper", "server", "modrinth_project_luckperms.json", "modrinth_versions_luckperms.json", "plugin",
       "v5.5.71-bukkit", "plugins/LuckPerms-Bukkit-5.5.71.jar"},
      {"fabric", "client", "modrinth_project_chunky.json", "modrinth_versions_chunky_fabric.json", "mod", "1.4.55",
       "mods/Chunky-Fabric-1.4.55.jar"},
      {"fabric", "both", "modrinth_project_fabric_api.json", "modrinth_versions_fabric_api.json", "mod",
       "0.141.6+1.21.11", "mods/fabric-api-0.141.6+1.21.11.jar"},
  };
  for (const Case& c : cases) {
    const auto chosen = choose(manifestFor(c.platform, c.side), c.project, c.versions);
    // A failed choice ends the whole test, since the lines below read the value through chosen->.
    ASSERT_TRUE(chosen) << c.project << ": " << chosen.error().Message();
    EXPECT_EQ(chosen->kind, c.kind) << c.project;
    EXPECT_EQ(chosen->versionNumber, c.versionNumber) << c.project;
    EXPECT_EQ(chosen->path, c.path) << c.project;
  }

  // On Fabric, LuckPerms is a mod, and these plugin versions are not for Fabric.
  const auto onFabric =
      choose(manifestFor("fabric", "server"), "modrinth_project_luckperms.json", "modrinth_versions_luckperms.json");
  // The samples are those of the first case and only the platform differs. The message says "mod",
  // so the kind was worked out again before the search for a version failed.
  ASSERT_FALSE(onFabric);
  EXPECT_EQ(onFabric.error().Message(), R"(mod "LuckPerms" has no fabric version)");
}

TEST(LiveSamples, SearchAndFileAnswersDecode) {
  for (const std::string name : {"modrinth_search_mod.json", "modrinth_search_plugin.json"}) {
    const auto result = decodeSample<modrinth::SearchRes>(name);
    ASSERT_FALSE(result.Hits.empty()) << name;
    // A default Timestamp here would mean that the date, written with a numeric offset, was not
    // read.
    EXPECT_NE(result.Hits.front().DateModified, modrinth::Timestamp{}) << name;  // "+00:00"
  }
  // The answer maps each hash to a version, and only the first entry's value is decoded. The
  // parsed document is kept in a variable because that value is a reference into it.
  const boost::json::value byHash = boost::json::parse(LiveSample("modrinth_version_files.json"));
  const auto version = modrinth::decodeJSON<modrinth::GetFileByHashResp>(byHash.as_object().begin()->value());
  ASSERT_TRUE(version) << version.error().Message();
  EXPECT_EQ(version->ProjectID, "Vebnzrzj");
  EXPECT_EQ(version->Environment, "unknown");
}

}  // namespace
}  // namespace lumvex::install
