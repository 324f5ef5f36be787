/*
 * Exercises a scheme in which one list of field descriptions per record type drives both the
 * writing and the reading of TOML. Sample uses each kind of field the tests cover, and Part serves
 * as its nested table and as the element of its table array. Syntax errors and wrong types make a
 * read fail, whereas an unknown enum name comes back as refusal text beside the record that was
 * read.
 */
#include "project/toml_fields.h"

#include <gtest/gtest.h>

#include <array>

namespace lumvex::project {
namespace {

using fields::Written;

enum class Colour { Red, Blue };

// The name policy handed to fields::named: Name serves writing, Named serves reading, and an empty
// optional from Named leads to the text from Refusal.
struct ColourNames {
  static std::string_view Name(Colour colour) { return colour == Colour::Red ? "red" : "blue"; }
  static std::optional<Colour> Named(std::string_view name) {
    if (name == "red") return Colour::Red;
    if (name == "blue") return Colour::Blue;
    return std::nullopt;
  }
  static std::string Refusal(std::string_view key, std::string_view name) {
    return std::string(key) + " '" + std::string(name) + "' is no colour";
  }
};

std::string upper(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char matters because std::toupper has undefined behaviour for negative
  // values other than EOF, which a plain char may hold.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

struct Part {
  std::string label;
  Colour colour = Colour::Red;

  friend bool operator==(const Part&, const Part&) = default;
};

struct Sample {
  std::string name;
  std::string note;
  std::string code;
  std::int64_t count = 0;
  bool flag = false;
  std::optional<Part> part;
  std::map<std::string, std::string> tags;
  std::vector<Part> parts;

  friend bool operator==(const Sample&, const Sample&) = default;
};

// The type_identity argument only selects the overload. Part is its template argument, so
// argument-dependent lookup finds this function in Part's namespace even from a template defined
// earlier. std::to_array needs elements of one type, so each kind of field has to yield the same
// descriptor type.
constexpr auto fieldsOf(std::type_identity<Part>) {
  return std::to_array({
      fields::text<&Part::label>("label"),
      fields::named<&Part::colour, ColourNames>("colour"),
  });
}

constexpr auto fieldsOf(std::type_identity<Sample>) {
  // The order here is the order of the written text. Empty note and parts are left out because of
  // NotEmpty; an unset part and empty tags are left out without it, while code, count and flag are
  // written even at their defaults.
  return std::to_array({
      fields::text<&Sample::name>("name"),
      fields::text<&Sample::note>("note", Written::NotEmpty),
      fields::convertedText<&Sample::code, upper>("code"),
      fields::integer<&Sample::count>("count"),
      fields::boolean<&Sample::flag>("flag"),
      fields::table<&Sample::part>("part"),
      fields::textMap<&Sample::tags>("tags"),
      fields::tableArray<&Sample::parts>("parts", Written::NotEmpty),
  });
}

Result<fields::FieldsRead<Sample>> read(std::string text) {
  // The source is a named local because the table reader works on it until ReadFields is done.
  LUMVEX_TRY_ASSIGN(const TomlSource source, TomlSource::Parse(std::move(text), "sample.toml"));
  return fields::ReadFields<Sample>(TomlTableReader(source, source.Root(), ""));
}

// One table drives both directions: what the writer lays out, the reader
// gives back field for field.
TEST(TomlFields, WrittenAsDeclaredAndReadBack) {
  const Sample full{.name = "n",
                    .note = "a note",
                    .code = "AB",
                    .count = -7,
                    .flag = true,
                    .part = Part{"p", Colour::Blue},
                    .tags = {{"z", "1"}, {"a", "2"}},
                    .parts = {{"x", Colour::Red}, {"y", Colour::Blue}}};
  const Sample bare{.name = "n"};
  struct Case {
    Sample sample;
    std::string text;
  };
  const std::vector<Case> cases{
      {full,
       "name = 'n'\nnote = 'a note'\ncode = 'AB'\ncount = -7\nflag = true\n\n[part]\nlabel = 'p'\ncolour = 'blue'\n\n"
       "[tags]\na = '2'\nz = '1'\n\n[[parts]]\nlabel = 'x'\ncolour = 'red'\n\n[[parts]]\nlabel = 'y'\ncolour = "
       "'blue'\n"},
      {bare, "name = 'n'\ncode = ''\ncount = 0\nflag = false\n"},
  };
  for (const Case& c : cases) {
    const auto text = WriteToml(fields::WriteFields(c.sample));
    ASSERT_TRUE(text.has_value()) << text.error().Message();
    EXPECT_EQ(*text, c.text);
    const auto back = read(*text);
    ASSERT_TRUE(back.has_value()) << back.error().Message();
    EXPECT_EQ(back->record, c.sample);
    EXPECT_EQ(back->refusal, "");
  }
  // The conversion runs on reading. That is why full holds code in capitals already: a lower-case
  // value would come back changed and fail the comparison.
  const auto converted = read("code = 'ab'\n");
  ASSERT_TRUE(converted.has_value());
  EXPECT_EQ(converted->record.code, "AB");
}

// A name a field does not know is held back until every field has been
// read, so a mistyped field after it is what the reader names; the first
// refusal is kept, nested tables included.
TEST(TomlFields, MistypedFieldsFailBeforeRefusedNames) {
  const auto mistyped = read("[part]\ncolour = 'green'\n\n[[parts]]\nlabel = 3\n");
  ASSERT_FALSE(mistyped.has_value());
  EXPECT_EQ(mistyped.error().Message(), "sample.toml:5:9: parts.label: expected a string, found integer");

  // Both names are refused, green before grey, and the read still succeeds; only the text for
  // green is reported.
  const auto refused = read("[part]\ncolour = 'green'\n\n[[parts]]\ncolour = 'grey'\n");
  ASSERT_TRUE(refused.has_value()) << refused.error().Message();
  EXPECT_EQ(refused->refusal, "colour 'green' is no colour");
}

}  // namespace
}  // namespace lumvex::project
