#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <toml++/toml.h>

#include "base/error.h"

namespace lumvex::project {

// The text of the project file at `path`. A missing file fails with the
// system's error as it is (IsNotExist); any other failure says what is in
// the way ("cannot read lumvex.lock: it is a folder, not a file: ...").
Result<std::string> ReadTomlFile(const std::filesystem::path& path);

// Whether a node is a table written under a `[header]` (or an implicit one)
// or an array of tables written as `[[header]]` sections, rather than a value.
bool WrittenAsSection(const toml::node& node);

// A parsed TOML file that still knows its source text, so every error can
// say where it is ("lumvex.toml:3:11: ...") and a value's raw text can be cut
// out for types that read themselves.
class TomlSource {
 public:
  // Parses `text` once it is within the limits of toml_limits.h; `name` is
  // the file name shown in errors.
  static Result<TomlSource> Parse(std::string text, std::string name);

  TomlSource(TomlSource&&) noexcept = default;
  TomlSource& operator=(TomlSource&&) noexcept = default;

  const toml::table& Root() const { return root_; }
  // The whole text as read, byte order mark included.
  const std::string& Text() const { return text_; }
  const std::string& Name() const { return name_; }

  // Byte offsets in Text() of a region: [begin, end).
  struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  Span SpanOf(const toml::source_region& region) const;
  // "name:line" of a position, for messages about whole lines.
  std::string LineLocation(const toml::source_position& position) const;

  // "name:line:column: message" at the start of the node.
  Error ErrorAt(const toml::node& node, std::string_view message) const;
  // The same position in front of a cause that stays reachable.
  Error WrapAt(const toml::node& node, std::string_view context, Error cause) const;

  // The source text of a value exactly as written (no comments). Fails for
  // tables and arrays of tables written as sections, which have no value
  // text; the error has no position, callers add it with WrapAt.
  Result<std::string_view> RawText(const toml::node& node) const;

 private:
  TomlSource(std::string text, std::string name, toml::table root);
  std::string location(const toml::source_position& position) const;
  std::size_t offsetOf(const toml::source_position& position) const;

  std::string text_;
  std::string name_;
  toml::table root_;
  // Byte offset of the start of each line, after a byte order mark.
  std::vector<std::size_t> lineStarts_;
};

// Reads the fields of one table with type and range checks. Missing keys
// leave the target alone; unknown keys are ignored. `path` is the dotted key
// path of the table, used in errors.
class TomlTableReader {
 public:
  TomlTableReader(const TomlSource& source, const toml::table& table, std::string path)
      : source_(&source), table_(&table), path_(std::move(path)) {}

  Result<void> Text(std::string_view key, std::string& out) const;
  Result<void> Integer(std::string_view key, std::int64_t min, std::int64_t max, std::int64_t& out) const;
  Result<void> Boolean(std::string_view key, bool& out) const;
  // A sub-table, or nothing when the key is missing.
  Result<std::optional<TomlTableReader>> Table(std::string_view key) const;
  // The elements of an array of tables; empty when the key is missing.
  Result<std::vector<TomlTableReader>> TableArray(std::string_view key) const;
  // The table as a map of texts; every value must be text.
  Result<void> TextMap(std::map<std::string, std::string>& out) const;

  const TomlSource& Source() const { return *source_; }
  const toml::table& Node() const { return *table_; }

 private:
  std::string keyPath(std::string_view key) const;
  Error typeError(const toml::node& node, std::string_view key, std::string_view expected) const;

  const TomlSource* source_;
  const toml::table* table_;
  std::string path_;
};

}  // namespace lumvex::project
