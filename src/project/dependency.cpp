/*
 * Converts a manifest dependency between its TOML text and a Dependency, and checks which fields
 * may go together. Both directions know two forms: a plain string, which carries the version
 * alone, and an inline table for the rest. UnmarshalTOML runs Validate before it stores a table;
 * MarshalTOML does not, so code that builds an entry itself has to validate it separately.
 */
#include "project/dependency.h"

#include <fmt/format.h>

#include <toml++/toml.h>

#include <algorithm>
#include <vector>

#include "base/quote.h"
#include "base/utf8.h"
#include "project/toml_writer.h"

namespace lumvex::project {
namespace {

// An entry's values are written as JSON strings too, which TOML reads the same.
std::string valueText(std::string_view text) { return BasicString(text, BasicStringStyle::JsonSafe); }

// A missing key leaves `out` as it was, so the caller's default stands; a value of another type is
// an error.
Result<void> copyText(const toml::table& table, std::string_view key, std::string& out) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return {};
  const auto* value = node->as_string();
  if (value == nullptr) return Fail(fmt::format("{}: expected a string", key));
  out = value->get();
  return {};
}

Result<void> copyBool(const toml::table& table, std::string_view key, bool& out) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return {};
  const auto* value = node->as_boolean();
  if (value == nullptr) return Fail(fmt::format("{}: expected true or false", key));
  out = value->get();
  return {};
}

}  // namespace

Result<void> ValidateChannel(std::string_view channel) {
  if (channel.empty() || std::ranges::find(kChannels, channel) != std::end(kChannels)) return {};
  // The message names three entries of kChannels by index, so it has to change along with that
  // array.
  return Fail(fmt::format("channel {} is not one of {}, {} or {}", quote(channel), quote(kChannels[0]),
                          quote(kChannels[1]), quote(kChannels[2])));
}

Result<void> Dependency::Validate() const {
  if (!Path.empty() && !ProjectID.empty()) return Fail("dependency cannot contain both path and project_id");
  if (!Path.empty() && !Enabled) return Fail("a local dependency cannot set enabled: its path names its file");
  return ValidateChannel(Channel);
}

Result<std::string> Dependency::MarshalTOML() const {
  // The string form holds nothing but the version, and reading it resets the other fields, so it
  // is used only while those have their defaults. With Enabled false, version "1.2" becomes {
  // version = "1.2", enabled = false }.
  if (ProjectID.empty() && Path.empty() && Channel.empty() && Enabled) return valueText(Version);
  std::vector<std::string> parts;
  if (!ProjectID.empty()) parts.push_back("project_id = " + valueText(ProjectID));
  if (!Version.empty()) parts.push_back("version = " + valueText(Version));
  if (!Channel.empty()) parts.push_back("channel = " + valueText(Channel));
  if (!Path.empty()) parts.push_back("path = " + valueText(Path));
  if (!Enabled) parts.push_back("enabled = false");
  return fmt::format("{{ {} }}", fmt::join(parts, ", "));
}

Result<void> Dependency::UnmarshalTOML(std::string_view text) {
  const std::string_view trimmed = utf8::TrimSpace(text, utf8::IsAsciiSpace);
  if (trimmed.starts_with('"')) {
    auto version = Unquote(trimmed);
    if (!version) return Fail(Error::Wrap("invalid dependency value " + quote(trimmed), std::move(version).error()));
    *this = Dependency{};
    Version = std::move(*version);
    return {};
  }

  toml::table document;
  try {
    // A bare value is not a TOML document, so it is given a key to be parsed under.
    document = toml::parse("value = " + std::string(trimmed));
  } catch (const toml::parse_error& error) {
    return Fail(fmt::format("invalid dependency value {}: {}", quote(trimmed), error.description()));
  }
  const toml::table* table = document["value"].as_table();
  // Numbers, arrays and single-quoted strings parse as TOML but end here.
  if (table == nullptr) {
    return Fail(
        fmt::format("invalid dependency value {}: expected a double-quoted string or an inline table", quote(trimmed)));
  }
  // Filled apart from *this, so a wrong type or a failed check leaves the entry unchanged, and
  // absent keys get defaults rather than old values.
  Dependency entry;
  LUMVEX_TRY(copyText(*table, "project_id", entry.ProjectID));
  LUMVEX_TRY(copyText(*table, "version", entry.Version));
  LUMVEX_TRY(copyText(*table, "path", entry.Path));
  LUMVEX_TRY(copyText(*table, "channel", entry.Channel));
  LUMVEX_TRY(copyBool(*table, "enabled", entry.Enabled));
  LUMVEX_TRY(entry.Validate());
  *this = std::move(entry);
  return {};
}

}  // namespace lumvex::project
