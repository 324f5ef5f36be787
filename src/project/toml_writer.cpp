/*
 * Turns a TomlTable tree into TOML text. The Add methods append entries in order; WriteToml then
 * lets Writer walk the tree depth first, with one shared key path that grows and shrinks with the
 * nesting. Values and keys are quoted in the simplest form that can hold them, and verbatim values
 * are test-parsed as they are written. The first failure ends the walk and no text is returned.
 */
#include "project/toml_writer.h"

#include <fmt/format.h>

#include <toml++/toml.h>

#include "base/quote.h"
#include "base/utf8.h"

namespace lumvex::project {

// Entries are appended as they come and duplicates are not merged, so a key added twice is written
// twice.
TomlTable& TomlTable::AddText(std::string key, std::string value) {
  entries_.push_back({std::move(key), Shape::kScalar, std::move(value), {}});
  return *this;
}

TomlTable& TomlTable::AddInteger(std::string key, std::int64_t value) {
  entries_.push_back({std::move(key), Shape::kScalar, value, {}});
  return *this;
}

TomlTable& TomlTable::AddBoolean(std::string key, bool value) {
  entries_.push_back({std::move(key), Shape::kScalar, value, {}});
  return *this;
}

// The text is stored unchecked; a bad one makes ScalarText, and so WriteToml, fail later.
TomlTable& TomlTable::AddVerbatim(std::string key, std::string text) {
  entries_.push_back({std::move(key), Shape::kScalar, TomlVerbatim{std::move(text)}, {}});
  return *this;
}

TomlTable& TomlTable::AddTable(std::string key, TomlTable table) {
  std::vector<TomlTable> one;
  // Pushed rather than listed in braces, because an initializer list would copy the table.
  one.push_back(std::move(table));
  entries_.push_back({std::move(key), Shape::kTable, {}, std::move(one)});
  return *this;
}

TomlTable& TomlTable::AddTableArray(std::string key, std::vector<TomlTable> tables) {
  entries_.push_back({std::move(key), Shape::kTableArray, {}, std::move(tables)});
  return *this;
}

namespace {

bool isBareKey(std::string_view key) {
  // An empty key has to be quoted, and comes out as ''.
  if (key.empty()) return false;
  for (const char c : key) {
    const bool bare =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!bare) return false;
  }
  return true;
}

// Tab counts as a control character here. Callers test for values below 0x80 before they narrow to
// a byte; otherwise U+0109 would be cut to 0x09 and taken for a tab.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A literal string cannot hold a single quote or a control character, and
// only valid UTF-8 may appear in a TOML file.
bool fitsLiteralString(std::string_view text) {
  while (!text.empty()) {
    const utf8::Rune rune = utf8::Decode(text);
    if (!rune.valid || rune.value == '\'' || (rune.value < 0x80 && isControl(static_cast<unsigned char>(rune.value)))) {
      return false;
    }
    text.remove_prefix(rune.size);
  }
  return true;
}

std::string tomlString(std::string_view text) {
  // Backslashes need no escape in single quotes, so C:\packs becomes 'C:\packs', while it's
  // becomes "it's".
  if (fitsLiteralString(text)) return fmt::format("'{}'", text);
  return BasicString(text, BasicStringStyle::Toml);
}

// A verbatim value must stand on its own after "key = ": one value, nothing
// that would add keys or sections to the file.
Result<std::string_view> checkedVerbatim(std::string_view key, std::string_view text) {
  const std::string_view trimmed = utf8::TrimSpace(text, utf8::IsAsciiSpace);
  const auto invalid = [&](std::string_view reason) {
    return Fail(fmt::format("encode {}: {} is not a single TOML value: {}", quote(key), quote(trimmed), reason));
  };
  try {
    // Parses the value behind a dummy key. "1\nb = 2" is valid TOML but yields two keys and is
    // refused by the size check; an empty text is a parse error.
    const toml::table parsed = toml::parse("v = " + std::string(trimmed));
    if (parsed.size() != 1) return invalid("it defines more than one key");
  } catch (const toml::parse_error& error) {
    return invalid(error.description());
  }
  // A view into the caller's text, not into the string built for the parser.
  return trimmed;
}

}  // namespace

std::string BasicString(std::string_view text, BasicStringStyle style) {
  const bool json = style == BasicStringStyle::JsonSafe;
  std::string out = "\"";
  while (!text.empty()) {
    const utf8::Rune rune = utf8::Decode(text);
    const std::string_view raw = text.substr(0, rune.size);
    // Done before any continue below, so that each pass moves forward; raw still points at the
    // consumed bytes.
    text.remove_prefix(rune.size);
    if (!rune.valid) {
      out += json ? std::string("\uFFFD") : fmt::format("\\u00{:02X}", static_cast<unsigned char>(raw[0]));
      continue;
    }
    switch (rune.value) {
      case '\b':
        out += "\\b";
        // Continues the while loop, skipping the general handling after the switch.
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      default:
        break;
    }
    const bool control = rune.value < 0x80 && isControl(static_cast<unsigned char>(rune.value));
    // What JSON encoders escape so that the text is safe inside HTML and
    // JavaScript as well.
    const bool jsonEscaped =
        rune.value == '<' || rune.value == '>' || rune.value == '&' || rune.value == 0x2028 || rune.value == 0x2029;
    if (json && (control || jsonEscaped)) {
      out += fmt::format("\\u{:04x}", static_cast<unsigned>(rune.value));
    } else if (control) {
      out += fmt::format("\\u{:04X}", static_cast<unsigned>(rune.value));
    } else {
      out += raw;
    }
  }
  out += '"';
  return out;
}

// A key with a dot is not bare, so a.b is written 'a.b' and stays one key instead of becoming two
// levels.
std::string KeyText(std::string_view key) { return isBareKey(key) ? std::string(key) : tomlString(key); }

Result<std::string> ScalarText(std::string_view key, const TomlTable::Scalar& scalar) {
  if (const auto* text = std::get_if<std::string>(&scalar)) return tomlString(*text);
  if (const auto* integer = std::get_if<std::int64_t>(&scalar)) return std::to_string(*integer);
  if (const auto* boolean = std::get_if<bool>(&scalar)) return std::string(*boolean ? "true" : "false");
  // Only the verbatim alternative is left at this point, so std::get matches.
  LUMVEX_TRY_ASSIGN(const std::string_view verbatim, checkedVerbatim(key, std::get<TomlVerbatim>(scalar).text));
  return std::string(verbatim);
}

namespace {

class Writer {
 public:
  Result<void> Table(const TomlTable& table, std::vector<std::string>& path) {
    // Plain values go out in a first pass, because a key line written after a section's header
    // would belong to that section.
    for (const auto& entry : table.Entries()) {
      if (entry.shape == TomlTable::Shape::kScalar) {
        LUMVEX_TRY_ASSIGN(const std::string value, ScalarText(entry.key, entry.scalar));
        // ScalarText has already succeeded here, so a refused value leaves no half-written line.
        line(KeyText(entry.key) + " = " + value);
      } else if (entry.shape == TomlTable::Shape::kTableArray && entry.tables.empty()) {
        // With no elements there is no header to write, so the empty array has to appear among the
        // values; the second pass then writes nothing for it.
        line(KeyText(entry.key) + " = []");
      }
    }
    for (const auto& entry : table.Entries()) {
      if (entry.shape == TomlTable::Shape::kScalar) continue;
      // The path holds keys already quoted, so joining them is enough: tools and 'a.b' give
      // tools.'a.b'.
      path.push_back(KeyText(entry.key));
      const std::string dotted = fmt::format("{}", fmt::join(path, "."));
      for (const TomlTable& child : entry.tables) {
        header(entry.shape == TomlTable::Shape::kTable ? "[" + dotted + "]" : "[[" + dotted + "]]");
        // Each child's own sections follow its header at once, because TOML attaches [a.b] to the
        // latest [[a]] element.
        LUMVEX_TRY(Table(child, path));
      }
      path.pop_back();
    }
    return {};
  }

  // Callable on an rvalue only, since it empties the writer.
  std::string Text() && { return std::move(out_); }

 private:
  void line(std::string_view text) {
    out_ += text;
    out_ += '\n';
    afterHeader_ = false;
  }

  void header(std::string_view text) {
    // No empty line at the top of the file or between [a] and a directly following [a.b]; after a
    // key line there is one.
    if (!out_.empty() && !afterHeader_) out_ += '\n';
    line(text);
    // Set after line(), which clears the flag.
    afterHeader_ = true;
  }

  std::string out_;
  bool afterHeader_ = false;
};

}  // namespace

Result<std::string> WriteToml(const TomlTable& document) {
  Writer writer;
  // Starts empty, so the document's own values are written without a header.
  std::vector<std::string> path;
  LUMVEX_TRY(writer.Table(document, path));
  return std::move(writer).Text();
}

}  // namespace lumvex::project
