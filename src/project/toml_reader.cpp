/*
 * Reads the project's TOML files and turns their values into checked C++ fields, with errors that
 * name file, line and column. Text from ReadTomlFile goes into TomlSource::Parse, which keeps the
 * text beside the parsed tree so that a node's position can be mapped back to bytes.
 * TomlTableReader then walks that tree table by table, and its sub-readers share one source.
 * Readers hold plain pointers to the source and its tables, so the TomlSource has to outlive them
 * and stay where it is, not be moved, while they are in use.
 */
#include "project/toml_reader.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/files.h"
#include "base/utf8.h"
#include "project/toml_limits.h"
#include "project/toml_syntax_error.h"

namespace lumvex::project {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string formatLocation(std::string_view name, const toml::source_position& position) {
  return fmt::format("{}:{}:{}", name, position.line, position.column);
}

// The words complete typeError's "found ..."; none, or a value outside the enum, ends as
// "nothing".
std::string_view typeName(toml::node_type type) {
  switch (type) {
    case toml::node_type::table:
      return "table";
    case toml::node_type::array:
      return "array";
    case toml::node_type::string:
      return "string";
    case toml::node_type::integer:
      return "integer";
    case toml::node_type::floating_point:
      return "float";
    case toml::node_type::boolean:
      return "boolean";
    case toml::node_type::date:
      return "date";
    case toml::node_type::time:
      return "time";
    case toml::node_type::date_time:
      return "date-time";
    case toml::node_type::none:
      break;
  }
  return "nothing";
}

}  // namespace

Result<std::string> ReadTomlFile(const std::filesystem::path& path) {
  Result<std::string> text = ReadWholeFile(path);
  if (text || text.error().IsNotExist()) return text;
  const std::string name = path.filename().string();
  std::string context = fmt::format("cannot read {}", name);
  if (text.error().Is(std::errc::is_a_directory)) {
    context += ": it is a folder, not a file";
  } else if (text.error().Is(std::errc::permission_denied)) {
    context += ": permission denied";
  }
  // The checks above read the error before this move hands it over as the cause.
  return Fail(Error::Wrap(context, std::move(text).error()));
}

// One table element that is not inline is enough to make an array a section. `a = [{x = 1}]` and
// an empty array both give false and count as values.
bool WrittenAsSection(const toml::node& node) {
  if (const toml::table* table = node.as_table()) return !table->is_inline();
  if (const toml::array* array = node.as_array()) {
    for (const toml::node& element : *array) {
      if (const toml::table* table = element.as_table(); table != nullptr && !table->is_inline()) return true;
    }
  }
  return false;
}

TomlSource::TomlSource(std::string text, std::string name, toml::table root)
    : text_(std::move(text)), name_(std::move(name)), root_(std::move(root)) {
  // Reads the member text_, because the parameter of almost the same name has already been moved
  // from.
  const std::size_t start = std::string_view(text_).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  // The first line is entered even for an empty text, so lineStarts_ has at least one element and
  // offsetOf can subtract 1 from its size. For "a\nb\n" the starts are 0, 2 and 4, the last being
  // the end of the text.
  lineStarts_.push_back(start);
  for (std::size_t i = start; i < text_.size(); ++i) {
    if (text_[i] == '\n') lineStarts_.push_back(i + 1);
  }
}

Result<TomlSource> TomlSource::Parse(std::string text, std::string name) {
  // Has to come before toml::parse, which recurses once per nesting level.
  LUMVEX_TRY(CheckTomlLimits(text, name));
  try {
    toml::table root = toml::parse(text, std::string_view(name));
    // The moves wait until parsing has succeeded, since the handler below still needs name and
    // text whole.
    return TomlSource(std::move(text), std::move(name), std::move(root));
  } catch (const toml::parse_error& error) {
    return Fail(TomlSyntaxError(name, text, error));
  }
}

std::string TomlSource::location(const toml::source_position& position) const {
  return formatLocation(name_, position);
}

Error TomlSource::ErrorAt(const toml::node& node, std::string_view message) const {
  return Error(fmt::format("{}: {}", location(node.source().begin), message));
}

Error TomlSource::WrapAt(const toml::node& node, std::string_view context, Error cause) const {
  return Error::Wrap(fmt::format("{}: {}", location(node.source().begin), context), std::move(cause));
}

// Positions count lines from 1 and, within a line, code points from 1.
std::size_t TomlSource::offsetOf(const toml::source_position& position) const {
  const std::size_t lineIndex =
      std::min<std::size_t>(position.line == 0 ? 0 : position.line - 1, lineStarts_.size() - 1);
  std::size_t offset = lineStarts_[lineIndex];
  // Columns count code points but offsets count bytes, so each step adds the size of one decoded
  // character. In a line that starts with "é = 1", column 3 is 3 bytes in: 2 for the é and 1 for
  // the space. The walk stops at the end of the text, not of the line.
  for (toml::source_index column = 1; column < position.column && offset < text_.size(); ++column) {
    offset += utf8::Decode(std::string_view(text_).substr(offset)).size;
  }
  return offset;
}

TomlSource::Span TomlSource::SpanOf(const toml::source_region& region) const {
  const std::size_t begin = offsetOf(region.begin);
  // The end is held at or after the begin, so that RawText's subtraction cannot wrap around.
  return {begin, std::max(begin, offsetOf(region.end))};
}

std::string TomlSource::LineLocation(const toml::source_position& position) const {
  return fmt::format("{}:{}", name_, position.line);
}

// The view points into text_, so it is good only while this source lives unmoved. The node has to
// come from this source, because its position is looked up in this text.
Result<std::string_view> TomlSource::RawText(const toml::node& node) const {
  if (WrittenAsSection(node)) return Fail("written as a section, which has no value text");
  const Span span = SpanOf(node.source());
  return std::string_view(text_).substr(span.begin, span.end - span.begin);
}

// For path "pack" and key "name" this gives "pack.name"; a reader with an empty path gives just
// "name".
std::string TomlTableReader::keyPath(std::string_view key) const {
  return path_.empty() ? std::string(key) : fmt::format("{}.{}", path_, key);
}

// A full message reads like "lumvex.toml:3:8: pack.name: expected a string, found integer".
Error TomlTableReader::typeError(const toml::node& node, std::string_view key, std::string_view expected) const {
  return source_->ErrorAt(node,
                          fmt::format("{}: expected {}, found {}", keyPath(key), expected, typeName(node.type())));
}

// The target is written after the type check, so a default set by the caller survives both a
// missing key and a failure. The other scalar readers work the same way.
Result<void> TomlTableReader::Text(std::string_view key, std::string& out) const {
  const toml::node* node = table_->get(key);
  if (node == nullptr) return {};
  const auto* value = node->as_string();
  if (value == nullptr) return Fail(typeError(*node, key, "a string"));
  out = value->get();
  return {};
}

Result<void> TomlTableReader::Integer(std::string_view key, std::int64_t min, std::int64_t max,
                                      std::int64_t& out) const {
  const toml::node* node = table_->get(key);
  if (node == nullptr) return {};
  const auto* value = node->as_integer();
  if (value == nullptr) return Fail(typeError(*node, key, "an integer"));
  // Both bounds are allowed: with 1 to 5, the values 1 and 5 pass while 0 and 6 fail.
  if (value->get() < min || value->get() > max) {
    return Fail(source_->ErrorAt(
        *node, fmt::format("{}: {} is out of range ({} to {})", keyPath(key), value->get(), min, max)));
  }
  out = value->get();
  return {};
}

Result<void> TomlTableReader::Boolean(std::string_view key, bool& out) const {
  const toml::node* node = table_->get(key);
  if (node == nullptr) return {};
  const auto* value = node->as_boolean();
  if (value == nullptr) return Fail(typeError(*node, key, "a boolean"));
  out = value->get();
  return {};
}

// Tells three cases apart: a missing key succeeds with nullopt, another type fails, and a table,
// even an empty one, gives a reader whose path is extended by the key.
Result<std::optional<TomlTableReader>> TomlTableReader::Table(std::string_view key) const {
  const toml::node* node = table_->get(key);
  if (node == nullptr) return std::nullopt;
  const toml::table* table = node->as_table();
  if (table == nullptr) return Fail(typeError(*node, key, "a table"));
  return TomlTableReader(*source_, *table, keyPath(key));
}

Result<std::vector<TomlTableReader>> TomlTableReader::TableArray(std::string_view key) const {
  std::vector<TomlTableReader> elements;
  const toml::node* node = table_->get(key);
  if (node == nullptr) return elements;
  const toml::array* array = node->as_array();
  if (array == nullptr) return Fail(typeError(*node, key, "an array of tables"));
  for (const toml::node& element : *array) {
    const toml::table* table = element.as_table();
    // One element that is not a table fails the whole call. The path has no index, so it is the
    // element's own position that tells which one is meant.
    if (table == nullptr) return Fail(typeError(element, key, "a table"));
    elements.emplace_back(*source_, *table, keyPath(key));
  }
  return elements;
}

// Merges into the map: keys already there stay unless the table has them too. On failure, entries
// copied before the bad value remain in it.
Result<void> TomlTableReader::TextMap(std::map<std::string, std::string>& out) const {
  for (const auto& [key, node] : *table_) {
    const auto* value = node.as_string();
    if (value == nullptr) return Fail(typeError(node, key.str(), "a string"));
    out[std::string(key.str())] = value->get();
  }
  return {};
}

}  // namespace lumvex::project
