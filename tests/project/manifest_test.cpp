/*
 * Checks how a project manifest is read from TOML, held in memory and written back. Text goes in
 * through LoadManifest, which reads lumvex.toml in the current project, or through DecodeManifest,
 * which takes the text directly; EncodeManifest turns the result back into text. The tests cover
 * two kinds of output: fresh text for a manifest built in code, and the user's own bytes for one
 * that was loaded. Failing input is pinned to the exact message, with file, line and column. Tests
 * that use LoadManifest create a ProjectDir before writing the file, because neither call names a
 * directory.
 */
#include "project/manifest.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace lumvex::project {
namespace {

using testing::ProjectDir;
using testing::ReadFile;
using testing::WriteFile;

std::string fixture(const std::string& name) { return ReadFile(std::filesystem::path(LUMVEX_PROJECT_FIXTURES) / name); }

// Smallest manifest the layout cases start from. Its text is kBaseText, so the two must change
// together.
Manifest baseManifest() {
  Manifest manifest;
  manifest.Version = 1;
  manifest.Project = {
      .Name = "Skyfarer", .Minecraft = "1.21.1", .Platform = "fabric", .PlatformVersion = "", .Side = "client"};
  return manifest;
}

// There is no platform_version line although baseManifest sets that field to an empty string: an
// empty one is left out. Strings in this section use single quotes.
constexpr std::string_view kBaseText =
    "version = 1\n"
    "\n"
    "[project]\n"
    "name = 'Skyfarer'\n"
    "minecraft = '1.21.1'\n"
    "platform = 'fabric'\n"
    "side = 'client'\n";

// An encode failure comes back as text rather than stopping the test, so the caller's EXPECT_EQ
// fails and prints the reason beside the expected output.
std::string savedText(const Manifest& manifest) {
  auto text = EncodeManifest(manifest);
  if (!text) return "encode failed: " + text.error().Message();
  return *text;
}

TEST(Manifest, ExampleLoadsAndSavesBackByteForByte) {
  ProjectDir dir;
  const std::string example = fixture("lumvex.toml");
  WriteFile("lumvex.toml", example);

  auto manifest = LoadManifest();
  ASSERT_TRUE(manifest.has_value()) << manifest.error().Message();
  EXPECT_EQ(manifest->Version, 1);
  EXPECT_EQ(manifest->Project.PlatformVersion, "0.16.9");
  EXPECT_EQ(manifest->GetPath().ModsPath(), "instance/mods");
  ASSERT_TRUE(manifest->Dependencies.has_value());
  // Comparing the whole map also catches entries that should not be there. A bare string value
  // fills only Version, and a local entry has only Path, so the unused fields must stay empty.
  const std::map<std::string, Dependency> expected{
      {"cloth-config", {.ProjectID = "", .Version = "*", .Path = ""}},
      {"extra-hud", {.ProjectID = "", .Version = "", .Path = "mods/extra-hud.jar"}},
      {"lumen-shaders", {.ProjectID = "Xq7Lm2Pa", .Version = "2.3.0", .Path = ""}},
  };
  EXPECT_EQ(*manifest->Dependencies, expected);

  EXPECT_EQ(savedText(*manifest), example);
}

// Builds manifests in code, with no source text behind them, so the output shows the encoder's own
// layout.
TEST(Manifest, Layout) {
  struct Case {
    std::string name;
    Manifest manifest;
    std::string text;
  };
  std::vector<Case> cases;

  cases.push_back({"neither paths nor dependencies", baseManifest(), std::string(kBaseText)});

  // An engaged but empty map still writes its header, while an unset one writes nothing. The
  // difference has to survive, since the decoded manifest is compared with the original below.
  Manifest emptyMap = baseManifest();
  emptyMap.Dependencies.emplace();
  cases.push_back({"empty dependency map", emptyMap, std::string(kBaseText) + "\n[dependencies]\n"});

  Manifest entries = baseManifest();
  // Only the non-empty paths are written. The value it's holds an apostrophe, which a
  // single-quoted TOML string cannot contain, so that one switches to double quotes.
  entries.Paths = Paths{.Mods = "", .ResourcePacks = "rp", .Datapacks = "", .Shaders = "it's", .Plugins = ""};
  entries.SetDependency("version-only", {.ProjectID = "", .Version = "1.2.3", .Path = ""});
  entries.SetDependency("star", {.ProjectID = "", .Version = "*", .Path = ""});
  entries.SetDependency("blank", {.ProjectID = "", .Version = "", .Path = ""});
  entries.SetDependency("local", {.ProjectID = "", .Version = "", .Path = "mods/x&y.jar"});
  entries.SetDependency("id-only", {.ProjectID = "Xq7Lm2Pa", .Version = "", .Path = ""});
  entries.SetDependency("my pack", {.ProjectID = "", .Version = "*", .Path = ""});
  entries.SetDependency("Zeta", {.ProjectID = "", .Version = "*", .Path = ""});
  cases.push_back({"dependency entries", entries,
                   std::string(kBaseText) + "\n[paths]\n"
                                            "resource_packs = 'rp'\n"
                                            "shaders = \"it's\"\n"
                                            "\n[dependencies]\n"
                                            "Zeta = \"*\"\n"
                                            "blank = \"\"\n"
                                            "id-only = { project_id = \"Xq7Lm2Pa\" }\n"
                                            "local = { path = \"mods/x\\u0026y.jar\" }\n"
                                            "'my pack' = \"*\"\n"
                                            "star = \"*\"\n"
                                            "version-only = \"1.2.3\"\n"});

  // An empty platform is still written as '', unlike an empty platform_version. Paths that are set
  // but all empty give a bare [paths] header.
  Manifest project = baseManifest();
  project.Project.Name = "Tom's Pack";
  project.Project.Platform = "";
  project.Project.PlatformVersion = "0.16.9";
  project.Paths.emplace();
  cases.push_back({"project fields and empty paths", project,
                   "version = 1\n"
                   "\n"
                   "[project]\n"
                   "name = \"Tom's Pack\"\n"
                   "minecraft = '1.21.1'\n"
                   "platform = ''\n"
                   "platform_version = '0.16.9'\n"
                   "side = 'client'\n"
                   "\n"
                   "[paths]\n"});

  Manifest channel = baseManifest();
  channel.Project.Channel = "release";
  cases.push_back({"a channel after the side", channel,
                   "version = 1\n"
                   "\n"
                   "[project]\n"
                   "name = 'Skyfarer'\n"
                   "minecraft = '1.21.1'\n"
                   "platform = 'fabric'\n"
                   "side = 'client'\n"
                   "channel = 'release'\n"});

  for (const Case& c : cases) {
    // Runs both directions: the text must match exactly, and decoding it must give an equal
    // manifest. The ASSERT guards the dereference that follows, so a decode failure ends the whole
    // test, not just this case.
    const std::string text = savedText(c.manifest);
    EXPECT_EQ(text, c.text) << c.name;
    auto loaded = DecodeManifest(text, "lumvex.toml");
    ASSERT_TRUE(loaded.has_value()) << c.name << ": " << loaded.error().Message();
    EXPECT_EQ(*loaded, c.manifest) << c.name;
  }
}

// A hand-written file that nothing changed comes back byte for byte:
// comments, unknown keys and tables, and its own layout.
TEST(Manifest, UnknownKeysAndCommentsAreKeptWhenSaved) {
  ProjectDir dir;
  // The & in the path stays as written here, although a newly encoded entry would escape it; that
  // shows the entry was not re-encoded.
  const std::string text =
      "# comment\n"
      "version = 7\n"
      "extra = 'x'\n"
      "[project]\n"
      "name = 'N'\n"
      "color = 'blue'\n"
      "[dependencies]\n"
      "a = { version = \"1.0\", note = \"x\" }  # trailing\n"
      "'\xC3\xA9 x' = { path = \"\xC3\xA9&\" }\n"
      "b = \"2.0\"\n"
      "[other]\n"
      "k = 1\n";
  WriteFile("lumvex.toml", text);
  auto manifest = LoadManifest();
  ASSERT_TRUE(manifest.has_value()) << manifest.error().Message();
  EXPECT_EQ(manifest->Version, 7);
  EXPECT_EQ(savedText(*manifest), text);
}

// A local entry's path is held in the form lumvex compares paths in, and
// the file keeps the user's spelling of it.
TEST(Manifest, LocalEntryPathsAreHeldInOneFormAndSavedAsWritten) {
  ProjectDir dir;
  const std::string text = std::string(kBaseText) + "\n[dependencies]\nown = { path = \"./mods//own.jar\" }\n";
  WriteFile("lumvex.toml", text);
  auto manifest = LoadManifest();
  ASSERT_TRUE(manifest.has_value()) << manifest.error().Message();
  EXPECT_EQ(manifest->Dependencies->at("own").Path, "mods/own.jar");
  EXPECT_EQ(savedText(*manifest), text);
  // Adding one entry places b in sorted order ahead of own and leaves the line for own untouched,
  // including its ./mods//own.jar spelling.
  manifest->SetDependency("b", Dependency{.Version = "1.0"});
  EXPECT_EQ(savedText(*manifest),
            std::string(kBaseText) + "\n[dependencies]\nb = \"1.0\"\nown = { path = \"./mods//own.jar\" }\n");
  // A path set by a command is held in that form too, as it reads back.
  manifest->SetDependency("c", Dependency{.Path = "mods/./c.jar/"});
  EXPECT_EQ(manifest->Dependencies->at("c").Path, "mods/c.jar");
}

// The mark must not become part of the first key, and the carriage returns must not end up in the
// values.
TEST(Manifest, ByteOrderMarkAndCrlfLineEnds) {
  ProjectDir dir;
  WriteFile("lumvex.toml", "\xEF\xBB\xBFversion = 1\r\n[dependencies]\r\na = { path = \"x\" }\r\nb = \"1\"\r\n");
  auto manifest = LoadManifest();
  ASSERT_TRUE(manifest.has_value()) << manifest.error().Message();
  const std::map<std::string, Dependency> expected{{"a", {.ProjectID = "", .Version = "", .Path = "x"}},
                                                   {"b", {.ProjectID = "", .Version = "1", .Path = ""}}};
  // An optional compared with a plain map is equal only when it holds a value, so this also checks
  // that the map is set.
  EXPECT_EQ(manifest->Dependencies, expected);
}

TEST(Manifest, BadInputNamesFileLineAndColumn) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The first two cases sit just outside the version range on either side. Columns count
  // characters, not bytes: in 'é' = 5 the value is at column 7, though é takes two bytes. A fault
  // inside an inline table is reported where the table starts, as with x = { version = 1 } at
  // column 5.
  const std::vector<Case> cases{
      {"version = -1\n", "lumvex.toml:1:11: version: -1 is out of range (0 to 65535)"},
      {"version = 65536\n", "lumvex.toml:1:11: version: 65536 is out of range (0 to 65535)"},
      {"version = \"1\"\n", "lumvex.toml:1:11: version: expected an integer, found string"},
      {"project = 1\n", "lumvex.toml:1:11: project: expected a table, found integer"},
      {"[project]\nname = 1\n", "lumvex.toml:2:8: project.name: expected a string, found integer"},
      {"[paths]\nmods = ['a']\n", "lumvex.toml:2:8: paths.mods: expected a string, found array"},
      {"[dependencies]\nname = '1.0'\n",
       "lumvex.toml:2:8: dependency \"name\": invalid dependency value \"'1.0'\": "
       "expected a double-quoted string or an inline table"},
      {"[dependencies]\n'\xC3\xA9' = 5\n",
       "lumvex.toml:2:7: dependency \"\xC3\xA9\": invalid dependency value \"5\": "
       "expected a double-quoted string or an inline table"},
      {"[dependencies]\nx = { project_id = \"A\", path = \"p\" }\n",
       "lumvex.toml:2:5: dependency \"x\": dependency cannot contain both path and project_id"},
      {"[dependencies]\nx = { version = 1 }\n", "lumvex.toml:2:5: dependency \"x\": version: expected a string"},
      {"[dependencies.foo]\nversion = \"1\"\n",
       "lumvex.toml:1:1: dependency \"foo\": written as a section, which has no value text"},
  };
  for (const Case& c : cases) {
    // A fresh project for each case keeps one case's file from being read by the next.
    ProjectDir dir;
    WriteFile("lumvex.toml", c.text);
    auto manifest = LoadManifest();
    ASSERT_FALSE(manifest.has_value()) << c.text;
    EXPECT_EQ(manifest.error().Message(), c.error);
  }
}

TEST(Manifest, SyntaxErrorsNameFileLineAndColumn) {
  ProjectDir dir;
  WriteFile("lumvex.toml", "version = 1\n[project]\nname = \n");
  auto manifest = LoadManifest();
  ASSERT_FALSE(manifest.has_value());
  EXPECT_EQ(manifest.error().Message(),
            "lumvex.toml:3:8: the key has no value after =: error while parsing key-value pair: expected value, saw "
            "'\\n'");
}

// UnmarshalTOML alone would take these quoted values, and the first would
// not write back the same; the TOML parser stops them before it is called.
TEST(Manifest, DependencyValuesThatAreNotTomlFailTheLoad) {
  // Both escape cases point at column 7, the character after the backslash, since the opening
  // quote is at column 5.
  const std::string kEscape =
      "a backslash between double quotes starts an escape; write \\\\ for a backslash, or use single quotes";
  const std::vector<std::pair<std::string, std::string>> cases{
      {"[dependencies]\na = \"*mod\xF3\"\n",
       "lumvex.toml:2:9: the file is not UTF-8 text here: encountered invalid utf-8 sequence"},
      {"[dependencies]\na = \"\\x41\"\n",
       "lumvex.toml:2:7: " + kEscape +
           ": error while parsing string: escape sequence '\\x' is not supported in TOML 1.0.0 and earlier"},
      {"[dependencies]\na = \"\\101\"\n",
       "lumvex.toml:2:7: " + kEscape + ": error while parsing string: unknown escape sequence '\\1'"},
  };
  for (const auto& [text, error] : cases) {
    // Decodes directly, so no project directory is needed; the second argument supplies the file
    // name seen in the messages.
    auto manifest = DecodeManifest(text, "lumvex.toml");
    ASSERT_FALSE(manifest.has_value()) << text;
    EXPECT_EQ(manifest.error().Message(), error);
  }
}

TEST(Manifest, MissingFileIsNotExist) {
  ProjectDir dir;
  auto manifest = LoadManifest();
  ASSERT_FALSE(manifest.has_value());
  // Callers can tell an absent manifest from a malformed one by this flag, without matching
  // message text.
  EXPECT_TRUE(manifest.error().IsNotExist());
}

// Starts with no dependency map, so the first call has to create it. The second call replaces the
// entry as a whole under the same key.
TEST(Manifest, SetDependencyCreatesTheMapAndReplaces) {
  Manifest manifest = baseManifest();
  manifest.SetDependency("sodium", {.ProjectID = "", .Version = "*", .Path = ""});
  manifest.SetDependency("sodium", {.ProjectID = "AANobbMI", .Version = "0.6.0", .Path = ""});
  const std::map<std::string, Dependency> expected{
      {"sodium", {.ProjectID = "AANobbMI", .Version = "0.6.0", .Path = ""}}};
  EXPECT_EQ(manifest.Dependencies, expected);
  // Paths was never set, and GetPath still returns a usable value equal to a default Paths.
  EXPECT_EQ(manifest.GetPath(), Paths{});
}

}  // namespace
}  // namespace lumvex::project
