/*
 * Rewords a toml++ parse error for the person who edits the file. TomlSyntaxError splits the
 * parser's description into what was being read and why it failed, and fetches the character at
 * the error. explained then picks a sentence by searching the reason for known phrases. The
 * phrases are toml++'s own wording, so if that changes, a message quietly falls back to the
 * parser's description or to a more general sentence.
 */
#include "project/toml_syntax_error.h"

#include <fmt/format.h>

#include <cstdint>
#include <optional>

#include "base/ascii.h"
#include "base/utf8.h"

namespace lumvex::project {
namespace {

// toml++ starts its descriptions with a capital letter; our messages do not.
std::string lowerFirst(std::string_view text) {
  std::string out(text);
  if (!out.empty()) out[0] = AsciiLowerChar(out[0]);
  return out;
}

// The code point at a position (lines and columns count from 1, columns in
// code points); none past the end of the text.
std::optional<char32_t> codePointAt(std::string_view text, const toml::source_position& position) {
  std::size_t offset = 0;
  for (toml::source_index line = 1; line < position.line; ++line) {
    offset = text.find('\n', offset);
    if (offset == std::string_view::npos) return std::nullopt;
    ++offset;
  }
  for (toml::source_index column = 1; column < position.column && offset < text.size(); ++column) {
    offset += utf8::Decode(text.substr(offset)).size;
  }
  // Also reached when the position is just past the last character, as with a text that ends in
  // the middle of a value.
  if (offset >= text.size()) return std::nullopt;
  return utf8::Decode(text.substr(offset)).value;
}

// What the text between the quotes of `reason` names: "'project'" -> project.
std::string quoted(std::string_view reason) {
  const std::size_t open = reason.find('\'');
  // A missing opening quote makes close npos as well, so the one test below covers both. "it" then
  // still fits the callers' sentences, as in "it is given twice in its table".
  const std::size_t close = open == std::string_view::npos ? open : reason.find('\'', open + 1);
  if (close == std::string_view::npos) return "it";
  return std::string(reason.substr(open + 1, close - open - 1));
}

// The player's words for the parser's `reason` while it read `element`;
// empty when there are none better than the parser's.
std::string explained(std::string_view element, std::string_view reason, std::optional<char32_t> at) {
  // The first matching phrase wins, so the order of the tests matters: narrow phrases stand before
  // wider ones, and those that hold for whatever is being read stand before the ones tied to an
  // element.
  const auto has = [&](std::string_view words) { return reason.find(words) != std::string_view::npos; };
  if (has("control characters other than TAB")) {
    // A line break or the end of the text at this point means that the closing quote is absent,
    // not that a stray control character was typed.
    if (!at || *at == '\n' || *at == '\r') return "the quoted text is not closed on its line";
    return fmt::format("the text holds the control character U+{0:04X}; write it as \\u{0:04X} between double quotes",
                       static_cast<std::uint32_t>(*at));
  }
  if (has("could not determine value type")) return "the value is not one TOML knows; text goes in quotes ('My Pack')";
  // Has to precede the next test, whose phrase is the beginning of this one.
  if (has("cannot redefine existing table")) return fmt::format("the table [{}] is written twice", quoted(reason));
  if (has("cannot redefine existing")) return fmt::format("{} is given twice in its table", quoted(reason));
  if (has("escape sequence")) {
    return "a backslash between double quotes starts an escape; write \\\\ for a backslash, or use single quotes";
  }
  if (has("invalid utf-8")) return "the file is not UTF-8 text here";
  if (has("end-of-file")) return "the file ends before the value does";
  if (element == "table header" && has("expected ']'")) return "the table header has no closing ]";
  if (element == "inline table") {
    // Looks for a backslash followed by n, the parser's spelling of a newline, not for a newline
    // itself.
    if (has("saw '\\n'")) return "the inline table { ... } does not close on its line";
    return "an inline table holds key = value pairs between commas, in { }";
  }
  if (element == "array") return "the list's values are separated by commas and closed with ]";
  if (has("expected '='")) return "a key is followed by = and its value";
  if (has("expected value")) return "the key has no value after =";
  if (has("expected a comment or whitespace"))
    return "more follows the value on its line; write one key = value a line";
  return "";
}

}  // namespace

std::string TomlSyntaxError(std::string_view name, std::string_view text, const toml::parse_error& error) {
  const toml::source_position position = error.source().begin;
  // element and reason below are views into this string, so it has to live as long as they do.
  // Lowering the first letter is also what lets the kWhile prefix match.
  const std::string description = lowerFirst(error.description());
  // "error while parsing <element>: <reason>", or the reason alone.
  constexpr std::string_view kWhile = "error while parsing ";
  std::string_view element;
  std::string_view reason = description;
  if (reason.starts_with(kWhile)) {
    // "error while parsing string: bad" splits into "string" and "bad". The prefix holds no ": "
    // itself, so the colon lies at or after its end and the length below cannot wrap. Without a
    // colon, element stays empty and reason is the whole description.
    const std::size_t colon = reason.find(": ");
    if (colon != std::string_view::npos) {
      element = reason.substr(kWhile.size(), colon - kWhile.size());
      reason = reason.substr(colon + 2);
    }
  }
  const std::string location = fmt::format("{}:{}:{}", name, position.line, position.column);
  const std::string words = explained(element, reason, codePointAt(text, position));
  if (words.empty()) return fmt::format("{}: {}", location, description);
  return fmt::format("{}: {}: {}", location, words, description);
}

}  // namespace lumvex::project
