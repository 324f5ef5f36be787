// Hand-written manifests keep every byte that a change does not concern.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "project/manifest.h"

namespace lumvex::project {
namespace {

// A manifest's text before and after a change, written once as a word diff:
// "{-old-}" is only in the text before, "{+new+}" only in the text after.
struct Case {
  std::string name;
  std::string diff;
};

// Cuts one of the two texts out of a diff: sections opened by keep lose their markers, sections
// opened by drop vanish. For "a{-b-}{+c+}", keeping "{-" gives "ab", the text before, and keeping
// "{+" gives "ac", the text after.
std::string side(std::string_view diff, std::string_view keep, std::string_view drop) {
  std::string text;
  while (!diff.empty()) {
    const std::size_t open = diff.find('{');
    // Without a further brace the marker is empty and matches neither kind, so the branch below
    // copies the rest and ends the loop.
    const std::string_view marker = open == std::string_view::npos ? "" : diff.substr(open, 2);
    if (marker != keep && marker != drop) {
      // Inline tables have braces too. Such a brace is copied as text and the search goes on right
      // behind it, which also makes sure that the loop advances.
      const std::size_t next = open == std::string_view::npos ? diff.size() : open + 1;
      text += diff.substr(0, next);
      diff.remove_prefix(next);
      continue;
    }
    text += diff.substr(0, open);
    // The end is the marker's own sign followed by a brace, so the plain braces in "{-{ version =
    // \"0.5\", note = 'x' }-}" do not end the section early. Each marker in a diff has to be
    // closed.
    const std::size_t close = diff.find(std::string{marker[1], '}'}, open);
    // Two characters are taken off for the opening marker. In "a{-b-}" open is 1 and close is 4,
    // which leaves a length of 1, the "b".
    if (marker == keep) text += diff.substr(open + 2, close - open - 2);
    diff.remove_prefix(close + 2);
  }
  return text;
}

Manifest load(const std::string& text) {
  auto manifest = DecodeManifest(text, "lumvex.toml");
  // Text that does not load is recorded as a failure, and the test goes on with an empty manifest,
  // so callers need no check of their own.
  if (!manifest) ADD_FAILURE() << manifest.error().Message();
  return manifest.value_or(Manifest{});
}

// Loads the text before each change, changes the manifest and checks the
// exact text it encodes to, with no notice, and that this text loads as the
// changed manifest.
void expectEdits(const std::vector<Case>& cases, const std::function<void(Manifest&)>& change) {
  for (const Case& c : cases) {
    // Keeping the removed parts and dropping the added ones gives the text before the change; the
    // comparison below swaps the two.
    Manifest manifest = load(side(c.diff, "{-", "{+"));
    change(manifest);
    std::string notice;
    auto text = EncodeManifest(manifest, &notice);
    ASSERT_TRUE(text.has_value()) << c.name << ": " << text.error().Message();
    EXPECT_EQ(*text, side(c.diff, "{+", "{-")) << c.name;
    EXPECT_EQ(notice, "") << c.name;
    auto reloaded = DecodeManifest(*text, "lumvex.toml");
    ASSERT_TRUE(reloaded.has_value()) << c.name << ": " << reloaded.error().Message();
    // The exact bytes alone would not show that the new text still means the same, so it is read
    // again and compared field by field.
    EXPECT_EQ(*reloaded, manifest) << c.name;
  }
}

// This has the layout that lumvex writes itself, which the test of that layout relies on.
const std::string kProject =
    "[project]\n"
    "name = 'Skyfarer'\n"
    "minecraft = '1.21.1'\n"
    "platform = 'fabric'\n"
    "side = 'client'\n";

TEST(ManifestEdit, AddKeepsTheHandWrittenText) {
  // Where the names stand in byte order, the new line goes before the first greater name, above
  // that entry's comments: sodium comes after iris and before zoomify. Where they do not, it goes
  // after the last entry. The new line takes over the file's line ends, and after a last line
  // without a line end it has none either. A missing table is created at the end, behind a blank
  // line.
  const std::vector<Case> cases{
      {"comments everywhere; the new line goes above the comments of the next entry",
       "# Skyfarer, a client pack\n"
       "version = 1 # format\n"
       "\n"
       "[project] # what it targets\n"
       "name = 'Skyfarer'\n"
       "  # indented comment\n"
       "side = 'client'\n"
       "\n"
       "# the mods\n"
       "[dependencies]   # all of them\n"
       "# needed for FPS\n"
       "iris = \"*\"  # shaders\n"
       "\n"
       "{+sodium = \"*\"\n+}"
       "# zooming\n"
       "# and more\n"
       "zoomify = \"2.14.0\"\n"
       "# the end\n"},
      {"CRLF line ends and a byte order mark",
       "\xEF\xBB\xBFversion = 1\r\n\r\n[dependencies]\r\nfabric-api = \"*\"\r\n{+sodium = \"*\"\r\n+}\r\n[project]\r\n"
       "name = 'x'\r\n"},
      {"dotted keys and a table created at the end",
       "version = 1\n"
       "project.name = 'Skyfarer'\n"
       "project . minecraft = \"1.21.1\"\n"
       "{+\n"
       "[dependencies]\n"
       "sodium = \"*\"\n+}"},
      {"inline tables out of byte order: the new line goes last",
       "version = 1\n"
       "paths = { mods = 'instance/mods' }\n"
       "[dependencies]\n"
       "zoomify = { version = \"2.14.0\" , project_id = \"w7ThoJFB\" }\n"
       "extra-hud = {path='mods/extra-hud.jar'}\n"
       "{+sodium = \"*\"\n+}"
       "[other]\n"},
      {"tables and keys in reversed order",
       "version = 1\n"
       "\n"
       "[dependencies]\n"
       "zoomify = \"*\"\n"
       "iris = \"*\"\n"
       "{+sodium = \"*\"\n+}"
       "\n"
       "[project]\n"
       "side = 'client'\n"
       "name = 'Skyfarer'\n"},
      {"unknown keys and tables stay; [dependencies] is created at the end",
       "version = 0x10\n"
       "extra = 'x'\n"
       "\n" +
           kProject +
           "color = 'blue'\n"
           "\n"
           "[depenencies]\n"
           "lithium = \"*\"\n"
           "\n"
           "[tool.lumvex]\n"
           "k = 1e3\n"
           "{+\n"
           "[dependencies]\n"
           "sodium = \"*\"\n+}"},
      {"literal and multi-line strings, quoted keys, no final line end",
       "version = 1\n"
       "[project]\n"
       "name = '''Sky\n"
       "farer'''\n"
       "minecraft = \"\"\"\n"
       "1.21.1\"\"\"\n"
       "[dependencies]\n"
       "\"cloth-config\" = \"*\"\n"
       "'my pack' = { version = \"1.0\" }{+\n"
       "sodium = \"*\"+}"},
      {"an empty table gets the line below its header",
       "version = 1\n"
       "[dependencies] # none yet\n"
       "{+sodium = \"*\"\n+}"
       "\n"
       "[paths]\n"
       "mods = 'm'\n"},
      {"the first name in byte order goes above the comments below the header",
       "[dependencies]\n"
       "{+sodium = \"*\"\n+}"
       "# pinned\n"
       "zoomify = \"2.14.0\"\n"},
  };
  // The entry has neither a project ID nor a path, so it is written as a plain string in each
  // case, also next to inline tables.
  expectEdits(cases, [](Manifest& m) { m.SetDependency("sodium", {.ProjectID = "", .Version = "*", .Path = ""}); });
}

TEST(ManifestEdit, RemoveTakesTheCommentLinesDirectlyAbove) {
  // Comment lines that touch the entry belong to it, and a blank line ends the group. Comments on
  // the same line as the header or as the previous entry stay. Removing the last entry leaves the
  // header in place, and removing a last line without a line end leaves the line end of the line
  // before it.
  const std::vector<Case> cases{
      {"comments up to a blank line, and the trailing comment",
       "[dependencies]\n"
       "iris = \"*\"\n"
       "# about the group\n"
       "\n"
       "{-# needed for FPS\n"
       "  # really\n"
       "sodium = \"*\" # fast\n-}"
       "zoomify = \"*\"\n"},
      {"comments below the header go with the first entry, not the header's own",
       "[dependencies] # mods\n"
       "{-# needed for FPS\n"
       "sodium = \"*\"\n-}"},
      {"CRLF, the last line without a line end",
       "[dependencies]\r\niris = \"*\"\r\n{-# fps\r\nsodium = { project_id = \"AANobbMI\" }-}"},
      {"the comment of the previous entry's line stays",
       "[dependencies]\n"
       "iris = \"*\" # shaders\n"
       "{-sodium = \"*\"\n-}"
       "\n"
       "[other] # x\n"},
  };
  // Each case needs a [dependencies] table, since the map is reached without a check.
  expectEdits(cases, [](Manifest& m) { m.Dependencies->erase("sodium"); });
}

TEST(ManifestEdit, ChangedValuesAreReplacedWhereTheyStand) {
  // Only the value itself is exchanged, with the spacing and comment behind it left alone. An
  // inline table that becomes a plain string goes as a whole, with its unknown note, while the
  // unknown key plugins stays because only its neighbour mods changes. The version remains 0x10,
  // as it was written.
  const std::vector<Case> cases{
      {"a dependency, its comment kept",
       "[dependencies]\n"
       "sodium = {-{ version = \"0.5\", note = 'x' }-}{+\"0.6.0\"+}   # pinned\n"
       "iris = \"*\"\n"},
      {"a field of an inline table and one in a dotted key",
       "version = 0x10\n"
       "project.name = {-\"\"\"Sky\n"
       "farer\"\"\"-}{+'Skyfarer 2'+}\n"
       "paths = { mods = {-'a'-}{+'b'+}, plugins = 'p' }\n"},
  };
  expectEdits(cases, [](Manifest& m) {
    // Both cases share this function, and the tables present decide what it changes: the first
    // text has only [dependencies], the second only paths.
    if (m.Dependencies) m.SetDependency("sodium", {.ProjectID = "", .Version = "0.6.0", .Path = ""});
    if (m.Paths) {
      m.Project.Name = "Skyfarer 2";
      m.Paths->Mods = "b";
    }
  });
}

TEST(ManifestEdit, FieldsLeftOutWhenEmptyGoAndComeBack) {
  // An emptied optional field loses its whole line, including the comment on it. A field that is
  // newly set goes below the last key of its table, above the blank line that parts it from the
  // next one.
  const std::vector<Case> cases{
      {"platform_version goes, shaders comes at the end of its table",
       "[project]\n"
       "name = 'x' # name\n"
       "{-platform_version = '0.16.9' # loader\n-}"
       "side = 'client'\n"
       "[paths]\n"
       "mods = 'm'\n"
       "{+shaders = 's'\n+}"
       "\n"
       "[dependencies]\n"},
  };
  expectEdits(cases, [](Manifest& m) {
    m.Project.PlatformVersion = "";
    m.Paths->Shaders = "s";
  });
}

TEST(ManifestEdit, UnchangedManifestGivesItsTextBack) {
  // The byte order mark, mixed line content, hexadecimal number, unknown key and missing final
  // line end would not all survive being written anew from the fields, so equality means that the
  // text itself is handed back.
  const std::string text = "\xEF\xBB\xBF# mine\r\nversion = 0x10\r\n[dependencies]\r\na = { version = \"1\", x = 1 }";
  // The notice argument may be left out.
  auto encoded = EncodeManifest(load(text));
  ASSERT_TRUE(encoded.has_value()) << encoded.error().Message();
  EXPECT_EQ(*encoded, text);
}

// A file in the layout lumvex writes holds nothing but the declaration: the
// change gives exactly the bytes of that layout, also where an edit in place
// would differ (no blank line between an empty section and the next header).
TEST(ManifestEdit, OwnLayoutGivesTheLaidOutBytes) {
  const std::vector<std::string> texts{
      "version = 1\n\n" + kProject,
      "version = 1\n\n" + kProject + "\n[paths]\n",
      "version = 1\n\n" + kProject + "\n[dependencies]\nzoomify = \"*\"\n",
  };
  for (const std::string& text : texts) {
    Manifest manifest = load(text);
    auto unchanged = EncodeManifest(manifest);
    ASSERT_TRUE(unchanged.has_value());
    // This guards the premise of the test. If the layout changes, it fails here and says why, not
    // in the comparison further down.
    ASSERT_EQ(*unchanged, text) << "not in lumvex's own layout";
    manifest.SetDependency("sodium", {.ProjectID = "", .Version = "*", .Path = ""});
    manifest.Project.PlatformVersion = "0.16.9";
    Manifest fresh = manifest;
    // Without its source the manifest has no text to edit and is laid out from its fields alone,
    // which gives the expected bytes. The original keeps its source and takes the way under test.
    fresh.Source.reset();
    auto laidOut = EncodeManifest(fresh);
    auto encoded = EncodeManifest(manifest);
    ASSERT_TRUE(encoded.has_value() && laidOut.has_value());
    EXPECT_EQ(*encoded, *laidOut) << text;
  }
}

TEST(ManifestEdit, ChangesThatCannotBeMadeInPlaceRewriteTheFileWithANotice) {
  struct Fallback {
    std::string text;
    std::function<void(Manifest&)> change;
    std::string notice;
  };
  const auto addSodium = [](Manifest& m) { m.SetDependency("sodium", {.ProjectID = "", .Version = "*", .Path = ""}); };
  const std::vector<Fallback> cases{
      {"# mine\ndependencies = { iris = \"*\" }\n", addSodium,
       "lumvex.toml:2: cannot add sodium to [dependencies] in place: the table is not a section of its own; "
       "the whole file is written in lumvex's layout"},
      {"# mine\ndependencies.iris = \"*\"\n", addSodium,
       "lumvex.toml:2: cannot add sodium to [dependencies] in place: the table is not a section of its own; "
       "the whole file is written in lumvex's layout"},
      {"# mine\ndependencies = { iris = \"*\", sodium = \"*\" }\n", [](Manifest& m) { m.Dependencies->erase("iris"); },
       "lumvex.toml:2: cannot remove iris from [dependencies] in place: it shares its line; "
       "the whole file is written in lumvex's layout"},
      {"# mine\n[paths]\nmods = 'm'\n", [](Manifest& m) { m.Paths.reset(); },
       "lumvex.toml: cannot remove [paths] in place; the whole file is written in lumvex's layout"},
  };
  for (const Fallback& c : cases) {
    Manifest manifest = load(c.text);
    c.change(manifest);
    std::string notice;
    auto text = EncodeManifest(manifest, &notice);
    ASSERT_TRUE(text.has_value()) << text.error().Message();
    EXPECT_EQ(notice, c.notice);
    Manifest fresh = manifest;
    fresh.Source.reset();
    // The result equals the text made from the fields alone, so the comment "# mine" is gone. That
    // loss is the reason why this way of saving has to give a notice.
    EXPECT_EQ(*text, EncodeManifest(fresh).value()) << c.text;
  }
}

}  // namespace
}  // namespace lumvex::project
