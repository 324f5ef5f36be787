#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "project/toml_reader.h"

namespace lumvex::project {

// The text of a parsed TOML file, edited in place: a value replaced, a
// `key = value` line inserted or removed, a section appended. Every byte no
// edit touches stays as it was. Edits are collected and applied by Text();
// each key is edited at most once. Inserted text is given with "\n" line
// ends and takes the file's own (LF or CRLF).
class TomlDocument {
 public:
  // A table by its keys from the root; the root is {}.
  using TablePath = std::vector<std::string>;

  // `source` must outlive the document.
  explicit TomlDocument(const TomlSource& source);

  // Whether the table exists in the file and holds `key`.
  bool Contains(const TablePath& table, std::string_view key) const;
  // Whether the table exists in the file.
  bool Contains(const TablePath& table) const;

  // Puts `value` in place of the value of `key`.
  Result<void> Replace(const TablePath& table, std::string_view key, std::string_view value);
  // Adds the line `key = value` to a table written as a section (or to the
  // top level): at its byte-order place when the table's keys are in byte
  // order, else after its last entry. Fails for other tables.
  Result<void> Insert(const TablePath& table, std::string_view key, std::string_view value);
  // Removes the line of `key` with the comment lines directly above it, up to
  // a blank line. Fails when the entry does not have its lines to itself.
  Result<void> Remove(const TablePath& table, std::string_view key);
  // Adds whole lines at the end of the file, after a blank line.
  void Append(std::string lines);

  std::string Text() const;

 private:
  // A key and its value, written as lines of their table.
  struct Entry {
    std::string_view name;
    TomlSource::Span key;
    TomlSource::Span value;
  };
  struct Edit {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string text;
  };

  const toml::table* find(const TablePath& table) const;
  Result<const toml::node*> value(const TablePath& table, std::string_view key) const;
  // Where the lines of an existing table start: after its header line, or
  // at the top of the file for the root. None when the table has no header
  // of its own.
  std::optional<std::size_t> bodyBegin(const TablePath& table) const;
  std::vector<Entry> entries(const toml::table& table) const;
  // The first line of an entry's block: its own line or the comment lines
  // directly above it, not reaching above `floor`.
  std::size_t blockBegin(const Entry& entry, std::size_t floor) const;

  std::size_t lineBegin(std::size_t offset) const;
  std::size_t nextLine(std::size_t offset) const;
  bool ownsItsLines(const Entry& entry) const;
  std::string withLineEnds(std::string_view text) const;
  void insertAt(std::size_t offset, std::string_view line);

  const TomlSource* source_;
  std::string_view text_;
  // Where the text starts after a byte order mark.
  std::size_t start_ = 0;
  std::string lineEnd_;
  std::vector<Edit> edits_;
  std::vector<std::string> appended_;
};

}  // namespace lumvex::project
