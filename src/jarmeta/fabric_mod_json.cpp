/*
 * Turns the text of a Fabric mod's JSON metadata into an EntryMetadata holding the one mod it
 * declares and the paths of the jars bundled with it. The field helpers check presence and type,
 * and the first field that fails ends the read with its error, so no partly filled result is
 * returned.
 */
#include <boost/json/value.hpp>

#include "jarmeta/json_fields.h"
#include "jarmeta/metadata_readers.h"

namespace lumvex::jarmeta {
namespace {

// A dependency map: each mod ID to one predicate or to a list of which any
// one is enough.
Result<std::vector<ModReference>> references(const boost::json::object& mod, std::string_view key) {
  std::vector<ModReference> out;
  const boost::json::value* field = mod.if_contains(key);
  // An absent map means no references; one of the wrong type is an error.
  if (!field) return out;
  if (!field->is_object()) return Fail(fmt::format("{} is not an object", key));
  for (const auto& [id, ranges] : field->as_object()) {
    ModReference reference{.id = std::string(id)};
    // The joined name puts the mod ID into the error, as in "depends.somemod is neither a string
    // nor a list".
    LUMVEX_TRY_ASSIGN(reference.ranges, StringOrStrings(ranges, fmt::format("{}.{}", key, std::string_view(id))));
    out.push_back(std::move(reference));
  }
  return out;
}

}  // namespace

Result<EntryMetadata> ReadFabricModJson(std::string_view text) {
  LUMVEX_TRY_ASSIGN(const boost::json::value document, ParseJson(text));
  if (!document.is_object()) return Fail("the document is not an object");
  const boost::json::object& mod = document.as_object();
  DeclaredMod declared{.format = MetadataFormat::Fabric};
  LUMVEX_TRY_ASSIGN(declared.id, RequiredString(mod, "id"));
  LUMVEX_TRY_ASSIGN(declared.version, OptionalString(mod, "version"));
  // Unlike the ranges of a dependency, `provides` must be a list; a lone string fails.
  LUMVEX_TRY_ASSIGN(declared.provides, Strings(mod, "provides"));
  LUMVEX_TRY_ASSIGN(declared.depends, references(mod, "depends"));
  LUMVEX_TRY_ASSIGN(declared.breaks, references(mod, "breaks"));
  EntryMetadata entry;
  if (const boost::json::value* jars = mod.if_contains("jars")) {
    if (!jars->is_array()) return Fail("jars is not an array");
    for (const boost::json::value& jar : jars->as_array()) {
      if (!jar.is_object()) return Fail("an element of jars is not an object");
      LUMVEX_TRY_ASSIGN(std::string file, RequiredString(jar.as_object(), "file"));
      // Only the path is noted here; the bundled jar itself is not opened.
      entry.bundledJars.push_back(std::move(file));
    }
  }
  entry.mods.push_back(std::move(declared));
  return entry;
}

}  // namespace lumvex::jarmeta
