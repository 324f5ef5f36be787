/*
 * Decodes manifest text from string literals and compares the complete list of unknown-name
 * warnings, so a missing, extra or reordered warning fails the test just as a wrong wording does.
 */
#include "project/manifest_warnings.h"

#include <gtest/gtest.h>

namespace lumvex::project {
namespace {

TEST(ManifestWarnings, OneLinePerUnknownNameInFileOrder) {
  auto manifest = DecodeManifest(
      "verison = 1\n"
      "extra = 'x'\n"
      "[project]\n"
      "name = 'N'\n"
      "plaftorm = 'fabric'\n"
      "'odd key' = 1\n"
      "[project.more]\n"
      "a = 1\n"
      "[paths]\n"
      "mod = 'm'\n"
      "[dependencies]\n"
      "sodium = { versoin = \"1\", project_id = \"AANobbMI\", note = { a = 1 } }\n"
      "iris = \"*\"\n"
      "[depenencies]\n"
      "lithium = \"*\"\n"
      "[[Paths]]\n"
      "[tool.x]\n",
      "lumvex.toml");
  ASSERT_TRUE(manifest.has_value()) << manifest.error().Message();
  // An unknown table is reported once, at its header, and its content is passed over: a in
  // [project.more] and lithium in [depenencies] bring no lines of their own. [tool.x] is reported
  // under its first key, tool.
  const std::vector<std::string> expected{
      "lumvex.toml:1: unknown key verison; did you mean version?",
      "lumvex.toml:2: unknown key extra",
      "lumvex.toml:5: unknown key plaftorm in [project]; did you mean platform?",
      "lumvex.toml:6: unknown key 'odd key' in [project]",
      "lumvex.toml:7: unknown table [project.more]",
      "lumvex.toml:10: unknown key mod in [paths]; did you mean mods?",
      "lumvex.toml:12: unknown key versoin in dependency sodium; did you mean version?",
      "lumvex.toml:12: unknown key note in dependency sodium",
      "lumvex.toml:14: unknown table [depenencies]; did you mean [dependencies]?",
      "lumvex.toml:16: unknown table [[Paths]]; did you mean [paths]?",
      "lumvex.toml:17: unknown table [tool]",
  };
  EXPECT_EQ(UnknownNameWarnings(*manifest), expected);
}

TEST(ManifestWarnings, NoneForKnownNamesOrAManifestMadeFromScratch) {
  auto manifest = DecodeManifest(
      "version = 1\n[project]\nname = 'N'\nplatform_version = '1'\n[paths]\nplugins = 'p'\n"
      "[dependencies]\na = { project_id = \"A\", version = \"1\" }\nb = { path = \"x\" }\n",
      "lumvex.toml");
  ASSERT_TRUE(manifest.has_value()) << manifest.error().Message();
  EXPECT_EQ(UnknownNameWarnings(*manifest), std::vector<std::string>{});
  // A default Manifest was not decoded from any text, so there is no line a warning could name.
  EXPECT_EQ(UnknownNameWarnings(Manifest{}), std::vector<std::string>{});
}

}  // namespace
}  // namespace lumvex::project
