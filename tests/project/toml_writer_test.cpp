/*
 * Checks the exact text WriteToml produces from a tree of TomlTable objects. Tables are filled by
 * chained Add calls and nothing is reported until WriteToml runs, which returns either the
 * document or an error naming the key. Whole documents are compared, so blank lines count.
 */
#include "project/toml_writer.h"

#include <gtest/gtest.h>

namespace lumvex::project {
namespace {

TEST(TomlWriter, PlainValuesFirstThenSectionsWithDottedHeaders) {
  TomlTable leaf;
  leaf.AddText("k", "v");
  TomlTable emptySection;
  TomlTable first;
  first.AddText("name", "a").AddTable("inner", leaf);
  TomlTable second;
  second.AddText("name", "b");
  std::vector<TomlTable> elements{first, second};

  TomlTable document;
  // Sections are added between plain values, yet "flag" must come out before the first header,
  // because TOML would otherwise read it as part of that section. An empty table array has no
  // header to write and becomes the plain value "none = []".
  document.AddTable("empty", emptySection)
      .AddInteger("version", -3)
      .AddTableArray("item", elements)
      .AddBoolean("flag", true)
      .AddTableArray("none", {})
      .AddTable("my table", TomlTable().AddTable("sub", leaf));

  auto text = WriteToml(document);
  ASSERT_TRUE(text.has_value()) << text.error().Message();
  // A blank line follows a section's keys, but not a header without keys, so [empty] and [[item]]
  // touch. [item.inner] has to come before the second [[item]], since TOML attaches it to the
  // latest element.
  EXPECT_EQ(*text,
            "version = -3\n"
            "flag = true\n"
            "none = []\n"
            "\n"
            "[empty]\n"
            "[[item]]\n"
            "name = 'a'\n"
            "\n"
            "[item.inner]\n"
            "k = 'v'\n"
            "\n"
            "[[item]]\n"
            "name = 'b'\n"
            "\n"
            "['my table']\n"
            "[\'my table\'.sub]\n"
            "k = 'v'\n");
}

TEST(TomlWriter, EmptySectionAtStartAndEnd) {
  TomlTable document;
  document.AddTable("a", {}).AddTable("b", {});
  EXPECT_EQ(WriteToml(document).value(), "[a]\n[b]\n");
}

TEST(TomlWriter, TextAndKeyForms) {
  struct Case {
    std::string text;
    std::string written;
  };
  const std::vector<Case> cases{
      {"fabric", "'fabric'"},
      {"", "''"},
      {"C:\\mods \"x\"", "'C:\\mods \"x\"'"},
      {"h\xC3\xA9llo \xE2\x80\xA8", "'h\xC3\xA9llo \xE2\x80\xA8'"},
      {"it's", "\"it's\""},
      {"a\tb\nc\rd\be\ff", "\"a\\tb\\nc\\rd\\be\\ff\""},
      {"quote\" back\\ '", "\"quote\\\" back\\\\ '\""},
      {std::string("nul\0 esc\x1b del\x7f", 14), "\"nul\\u0000 esc\\u001B del\\u007F\""},
      {"bad \xff\xC3", "\"bad \\u00FF\\u00C3\""},
  };
  for (const Case& c : cases) {
    TomlTable document;
    document.AddText("key", c.text);
    EXPECT_EQ(WriteToml(document).value(), "key = " + c.written + "\n") << c.written;
  }

  // Letters, digits, "-" and "_" may stand bare. "a.b" needs quotes because a bare dot would make
  // it a nested key.
  const std::vector<std::pair<std::string, std::string>> keys{
      {"Az09-_", "Az09-_"}, {"my pack", "'my pack'"}, {"", "''"},
      {"a.b", "'a.b'"},     {"it's", "\"it's\""},     {"\xC3\xA9", "'\xC3\xA9'"},
  };
  for (const auto& [key, written] : keys) {
    TomlTable document;
    document.AddBoolean(key, false);
    EXPECT_EQ(WriteToml(document).value(), written + " = false\n") << written;
  }
}

TEST(TomlWriter, VerbatimValuesAreTrimmedAndMustBeOneValue) {
  TomlTable good;
  good.AddVerbatim("dep", "  { project_id = \"X\" }\n");
  EXPECT_EQ(WriteToml(good).value(), "dep = { project_id = \"X\" }\n");

  // Verbatim text goes into the document unquoted, so it must be exactly one value. Without that
  // rule "\"a\"\nother = 1" would add a second key, and "1\n[section]" would open a new section.
  for (const std::string bad : {"", "\"open", "\"a\"\nother = 1", "1\n[section]", "'a' 'b'"}) {
    TomlTable document;
    document.AddVerbatim("dep", bad);
    auto text = WriteToml(document);
    ASSERT_FALSE(text.has_value()) << bad;
    EXPECT_TRUE(text.error().Message().starts_with("encode \"dep\": ")) << text.error().Message();
  }
}

}  // namespace
}  // namespace lumvex::project
