/*
 * Reads the "quilt_loader" object of a Quilt metadata document into one DeclaredMod plus the paths
 * of its bundled jars. ReadQuiltModJson parses the text, then fills the fields in turn, and the
 * first one of a wrong shape ends the read with its error. The lists of dependencies and conflicts
 * share references(), which hands single elements to reference(). IDs in those lists and in
 * "provides" pass through modIDOf, so they can be compared without their group.
 */
#include "jarmeta/json_fields.h"
#include "jarmeta/metadata_readers.h"

namespace lumvex::jarmeta {
namespace {

// Quilt names a mod "id" or "maven.group:id"; the loader matches the ID.
std::string modIDOf(std::string_view name) {
  // In "a.b:c" the last colon is at index 3, so substr(4) leaves "c"; a name without a colon is
  // kept whole.
  const auto colon = name.rfind(':');
  return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// One element of "depends" or "breaks": an ID, or an object with the ID and
// its versions. An optional dependency and a list of alternatives bind
// nothing, so they give none.
Result<std::optional<ModReference>> reference(const boost::json::value& element, std::string_view key) {
  // A bare string sets no ranges, which means any version.
  if (element.is_string()) return ModReference{.id = modIDOf(element.as_string())};
  if (element.is_array()) return std::nullopt;
  if (!element.is_object()) return Fail(fmt::format("an element of {} is neither a string nor an object", key));
  const boost::json::object& object = element.as_object();
  // The ID is checked before "optional" and "unless", so an object without one fails even if it
  // would have been left out.
  LUMVEX_TRY_ASSIGN(const std::string id, RequiredString(object, "id"));
  // Only a literal true drops the element; a value of another type is passed over and the
  // reference stays required.
  if (const boost::json::value* optional = object.if_contains("optional"); optional && optional->is_bool()) {
    if (optional->as_bool()) return std::nullopt;
  }
  if (object.contains("unless")) return std::nullopt;
  ModReference out{.id = modIDOf(id)};
  // Versions given as an object are not translated: the ranges stay empty, so the reference
  // accepts any version instead of failing the whole document.
  if (const boost::json::value* versions = object.if_contains("versions"); versions && !versions->is_object()) {
    LUMVEX_TRY_ASSIGN(out.ranges, StringOrStrings(*versions, fmt::format("{}.versions", key)));
  }
  return out;
}

// A missing list is empty, but a single malformed element fails the whole list. Elements that
// reference() answers with nullopt are skipped.
Result<std::vector<ModReference>> references(const boost::json::object& loader, std::string_view key) {
  std::vector<ModReference> out;
  const boost::json::value* field = loader.if_contains(key);
  if (!field) return out;
  if (!field->is_array()) return Fail(fmt::format("quilt_loader.{} is not a list", key));
  for (const boost::json::value& element : field->as_array()) {
    LUMVEX_TRY_ASSIGN(std::optional<ModReference> one, reference(element, key));
    if (one) out.push_back(std::move(*one));
  }
  return out;
}

Result<std::vector<std::string>> provided(const boost::json::object& loader) {
  std::vector<std::string> out;
  const boost::json::value* field = loader.if_contains("provides");
  if (!field) return out;
  if (!field->is_array()) return Fail("quilt_loader.provides is not a list");
  for (const boost::json::value& element : field->as_array()) {
    if (element.is_string()) {
      out.push_back(modIDOf(element.as_string()));
    } else if (element.is_object()) {
      LUMVEX_TRY_ASSIGN(const std::string id, RequiredString(element.as_object(), "id"));
      out.push_back(modIDOf(id));
    } else {
      return Fail("an element of quilt_loader.provides is neither a string nor an object");
    }
  }
  return out;
}

}  // namespace

Result<EntryMetadata> ReadQuiltModJson(std::string_view text) {
  LUMVEX_TRY_ASSIGN(const boost::json::value document, ParseJson(text));
  // A document that is no object gives a null pointer here, so it shares the error of a missing
  // "quilt_loader".
  const boost::json::value* loaderField =
      document.is_object() ? document.as_object().if_contains("quilt_loader") : nullptr;
  if (!loaderField || !loaderField->is_object()) return Fail("quilt_loader is missing or not an object");
  const boost::json::object& loader = loaderField->as_object();
  DeclaredMod declared{.format = MetadataFormat::Quilt};
  LUMVEX_TRY_ASSIGN(declared.id, RequiredString(loader, "id"));
  LUMVEX_TRY_ASSIGN(declared.version, OptionalString(loader, "version"));
  LUMVEX_TRY_ASSIGN(declared.provides, provided(loader));
  LUMVEX_TRY_ASSIGN(declared.depends, references(loader, "depends"));
  LUMVEX_TRY_ASSIGN(declared.breaks, references(loader, "breaks"));
  EntryMetadata entry;
  LUMVEX_TRY_ASSIGN(entry.bundledJars, Strings(loader, "jars"));
  entry.mods.push_back(std::move(declared));
  return entry;
}

}  // namespace lumvex::jarmeta
