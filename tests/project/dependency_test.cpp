/*
 * Checks how a manifest dependency is written as a TOML value and read back. An entry with nothing
 * but a version is a bare string, and any other field turns it into an inline table. The tests
 * compare MarshalTOML with exact text, feed UnmarshalTOML accepted and refused forms, and then
 * send entries through both. Rules about fields that exclude each other are tested on the text as
 * well as through Validate.
 */
#include "project/dependency.h"

#include <gtest/gtest.h>

namespace lumvex::project {
namespace {

// Channel and Enabled keep their defaults here, so an entry without a project ID is written as a
// bare string.
Dependency remote(std::string projectID, std::string version) {
  return {.ProjectID = std::move(projectID), .Version = std::move(version), .Path = {}};
}

Dependency local(std::string path) { return {.ProjectID = {}, .Version = {}, .Path = std::move(path)}; }

TEST(Dependency, MarshalForms) {
  struct Case {
    Dependency entry;
    std::string text;
  };
  const std::vector<Case> cases{
      {remote("", "1.2.3"), R"("1.2.3")"},
      {remote("", "*"), R"("*")"},
      {remote("", ""), R"("")"},
      {local("mods/x.jar"), R"({ path = "mods/x.jar" })"},
      {remote("Xq7Lm2Pa", ""), R"({ project_id = "Xq7Lm2Pa" })"},
      {remote("Xq7Lm2Pa", "2.3.0"), R"({ project_id = "Xq7Lm2Pa", version = "2.3.0" })"},
      {{.ProjectID = {}, .Version = "1", .Path = "p"}, R"({ version = "1", path = "p" })"},
      {local("a&b <c>"), R"({ path = "a\u0026b \u003cc\u003e" })"},
      {remote("", "q\"b\\\b\f\n\r\t\x01\x7f"), R"("q\"b\\\b\f\n\r\t\u0001\u007f")"},
      {remote("", "\xE2\x80\xA8\xE2\x80\xA9 \xC3\xA9"), R"("\u2028\u2029 )"
                                                        "\xC3\xA9\""},
      {remote("", "bad\xff"), "\"bad\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    auto text = c.entry.MarshalTOML();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.text);
  }
}

TEST(Dependency, UnmarshalAcceptedForms) {
  struct Case {
    std::string text;
    Dependency entry;
  };
  // White space around the value is skipped, an unknown key such as `note` is ignored, and an
  // empty table gives an entry with nothing set.
  const std::vector<Case> cases{
      {R"("1.0")", remote("", "1.0")},
      {" \t\"*\"\n", remote("", "*")},
      {R"("a\u0026b\U0001F600\t")", remote("", "a&b\xF0\x9F\x98\x80\t")},
      {R"({ project_id = "Xq7Lm2Pa", version = "2.3.0" })", remote("Xq7Lm2Pa", "2.3.0")},
      {R"({ path = "mods/a&b.jar" })", local("mods/a&b.jar")},
      {R"({ version = "1.0", note = "x" })", remote("", "1.0")},
      {R"({})", remote("", "")},
  };
  for (const Case& c : cases) {
    // The entry starts with a path that no case contains, so a read that kept old fields would
    // show in the comparison.
    Dependency entry = local("stale");
    auto read = entry.UnmarshalTOML(c.text);
    ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error().Message();
    EXPECT_EQ(entry, c.entry) << c.text;
  }
}

TEST(Dependency, UnmarshalRejectsOtherForms) {
  // Literal and multi-line strings are valid TOML but are refused here, as is a value of another
  // type, a version that is not a string, a broken string and empty text.
  for (const std::string text : {"'1.0'", "\"\"\"1.0\"\"\"", "'''1.0'''", "1", "[\"1.0\"]", "true", "{ version = 1 }",
                                 "\"unterminated", "\"bad \\q escape\"", ""}) {
    Dependency entry;
    EXPECT_FALSE(entry.UnmarshalTOML(text).has_value()) << text;
  }
}

// A channel makes an inline table of a bare version, and reads back.
TEST(Dependency, ChannelRoundTripsAndOnlyKnownChannelsAreTaken) {
  const Dependency beta{.ProjectID = {}, .Version = "*", .Path = {}, .Channel = "beta"};
  auto text = beta.MarshalTOML();
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, R"({ version = "*", channel = "beta" })");
  Dependency read;
  ASSERT_TRUE(read.UnmarshalTOML(*text).has_value());
  EXPECT_EQ(read, beta);

  auto unknown = read.UnmarshalTOML(R"({ version = "*", channel = "stable" })");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().Message(), R"(channel "stable" is not one of "release", "beta" or "alpha")");
}

// A switched-off project is an inline table, which reads back; a local
// file says it in its path and may not set it, and the key is a boolean.
TEST(Dependency, EnabledFalseRoundTripsOnlyForProjects) {
  const Dependency off{.ProjectID = {}, .Version = "*", .Path = {}, .Channel = "beta", .Enabled = false};
  auto text = off.MarshalTOML();
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, R"({ version = "*", channel = "beta", enabled = false })");
  Dependency read;
  ASSERT_TRUE(read.UnmarshalTOML(*text).has_value());
  EXPECT_EQ(read, off);
  // `enabled = true` is the default, so the entry equals one that never set it and is written as a
  // bare string again. The channel from the read before must be gone too.
  ASSERT_TRUE(read.UnmarshalTOML(R"({ version = "*", enabled = true })").has_value());
  EXPECT_EQ(read, remote("", "*"));
  EXPECT_EQ(read.MarshalTOML().value(), R"("*")");

  const struct {
    std::string text;
    std::string error;
  } refused[] = {
      {R"({ path = "mods/a.jar", enabled = false })", "a local dependency cannot set enabled: its path names its file"},
      {R"({ version = "*", enabled = "no" })", "enabled: expected true or false"},
  };
  for (const auto& c : refused) {
    auto result = read.UnmarshalTOML(c.text);
    ASSERT_FALSE(result.has_value()) << c.text;
    EXPECT_EQ(result.error().Message(), c.error);
  }
}

TEST(Dependency, BothPathAndProjectIDAreRefused) {
  const Dependency both{.ProjectID = "X", .Version = {}, .Path = "p"};
  EXPECT_EQ(both.Validate().error().Message(), "dependency cannot contain both path and project_id");
  EXPECT_TRUE(local("p").Validate().has_value());
  EXPECT_TRUE(local("p").IsLocal());
  EXPECT_TRUE(remote("X", "").IsRemote());

  // The same rule holds for text, with the same message, so a manifest cannot bring in what
  // Validate refuses.
  Dependency entry;
  auto read = entry.UnmarshalTOML(R"({ project_id = "X", path = "p" })");
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().Message(), "dependency cannot contain both path and project_id");
}

TEST(Dependency, MarshalledFormReadsBack) {
  // These entries contain quotes, backslashes, a control character and U+2028, which have to be
  // escaped when written and restored when read. Invalid UTF-8 is not among them, because its
  // replacement would not compare equal.
  for (const Dependency& entry : {remote("", "1.0 \"beta\" <x>"), remote("ID", "\x7f"), remote("", ""),
                                  local("C:\\mods\\a&b.jar"), remote("Xq7Lm2Pa", "\xE2\x80\xA8")}) {
    Dependency read;
    ASSERT_TRUE(read.UnmarshalTOML(entry.MarshalTOML().value()).has_value()) << entry.MarshalTOML().value();
    EXPECT_EQ(read, entry);
  }
}

}  // namespace
}  // namespace lumvex::project
