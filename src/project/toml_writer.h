#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.h"

namespace lumvex::project {

// A TOML value whose text is written exactly as given (after trimming), such
// as a dependency entry that renders itself.
struct TomlVerbatim {
  std::string text;
};

// The document model the project files are written from: a table is an
// ordered list of keys, each holding a plain value, a sub-table or an array
// of tables. The order of insertion is the order of the fields; the writer
// decides where each entry goes in the file.
class TomlTable {
 public:
  using Scalar = std::variant<std::string, std::int64_t, bool, TomlVerbatim>;

  TomlTable& AddText(std::string key, std::string value);
  TomlTable& AddInteger(std::string key, std::int64_t value);
  TomlTable& AddBoolean(std::string key, bool value);
  TomlTable& AddVerbatim(std::string key, std::string text);
  TomlTable& AddTable(std::string key, TomlTable table);
  // An empty array is written as the plain value `key = []`.
  TomlTable& AddTableArray(std::string key, std::vector<TomlTable> tables);

  enum class Shape { kScalar, kTable, kTableArray };
  struct Entry {
    std::string key;
    Shape shape = Shape::kScalar;
    Scalar scalar;
    // One element for kTable, the elements for kTableArray.
    std::vector<TomlTable> tables;
  };
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// How a text is written as a TOML basic string ("..."): `Toml` escapes only
// what TOML requires; `JsonSafe` writes what is also a JSON string, as JSON
// encoders write it (lower-case escapes, "<", ">", "&", U+2028 and U+2029
// escaped, a byte that is not UTF-8 as U+FFFD).
enum class BasicStringStyle { Toml, JsonSafe };
std::string BasicString(std::string_view text, BasicStringStyle style);

// A key as the writer lays it out: bare when it is made only of ASCII
// letters, digits, "-" and "_", else quoted like a text value.
std::string KeyText(std::string_view key);

// A plain value as the writer lays it out after "key = ". Fails when a
// verbatim value is not exactly one TOML value; `key` names it in the error.
Result<std::string> ScalarText(std::string_view key, const TomlTable::Scalar& scalar);

// Lays the document out as TOML text: plain values of a table first, then
// its sections under full dotted headers, one empty line before each header
// that does not follow another header, no indentation, "\n" line ends.
// Fails when a verbatim value is not exactly one TOML value.
Result<std::string> WriteToml(const TomlTable& document);

}  // namespace lumvex::project
