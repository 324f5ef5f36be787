/*
 * Parses JSON and reads the field shapes the metadata readers share, turning a missing or mistyped
 * value into an error that names the field. The readers call ParseJson first, then pass its object
 * or values to the other functions, which copy the strings out, so their results don't depend on
 * the document.
 */
#include "jarmeta/json_fields.h"

#include <boost/json/parse.hpp>

namespace lumvex::jarmeta {

Result<boost::json::value> ParseJson(std::string_view text) {
  boost::system::error_code code;
  // Mod authors write comments and trailing commas, and the loaders accept them.
  boost::json::parse_options options;
  options.allow_comments = true;
  options.allow_trailing_commas = true;
  // Passing `code` makes a syntax error come back as a value instead of an exception.
  boost::json::value document = boost::json::parse(text, code, {}, options);
  if (code) return Fail(fmt::format("not valid JSON: {}", code.message()));
  return document;
}

// Checks presence and type only; an empty string is accepted.
Result<std::string> RequiredString(const boost::json::object& object, std::string_view key) {
  const boost::json::value* field = object.if_contains(key);
  if (!field) return Fail(fmt::format("{} is missing", key));
  if (!field->is_string()) return Fail(fmt::format("{} is not a string", key));
  return std::string(field->as_string());
}

Result<std::string> OptionalString(const boost::json::object& object, std::string_view key) {
  // Only absence is forgiven: a field that is present but null or a number still fails.
  if (!object.contains(key)) return std::string();
  return RequiredString(object, key);
}

// A lone string becomes a list of one, and an empty array gives an empty list.
Result<std::vector<std::string>> StringOrStrings(const boost::json::value& value, const std::string& what) {
  std::vector<std::string> out;
  if (value.is_string()) {
    out.emplace_back(value.as_string());
    return out;
  }
  if (!value.is_array()) return Fail(fmt::format("{} is neither a string nor a list", what));
  for (const boost::json::value& element : value.as_array()) {
    if (!element.is_string()) return Fail(fmt::format("an element of {} is not a string", what));
    out.emplace_back(element.as_string());
  }
  return out;
}

Result<std::vector<std::string>> Strings(const boost::json::object& object, std::string_view key) {
  const boost::json::value* field = object.if_contains(key);
  if (!field) return std::vector<std::string>();
  // Checked first because StringOrStrings would accept a lone string.
  if (!field->is_array()) return Fail(fmt::format("{} is not a list", key));
  return StringOrStrings(*field, std::string(key));
}

}  // namespace lumvex::jarmeta
