/*
 * Reads the two metadata formats of Forge-style jars into an EntryMetadata: the TOML file that
 * declares mods, and the JSON list of bundled jars. For TOML, each table under `mods` gives one
 * mod, whose dependencies are then looked up under its ID in the separate `dependencies` table and
 * sorted into those it needs and those it breaks with. The first malformed field that is read
 * fails the whole file.
 */
#include <fmt/format.h>

#include <toml++/toml.h>

#include "base/exception_error.h"
#include "jarmeta/json_fields.h"
#include "jarmeta/metadata_readers.h"

namespace lumvex::jarmeta {
namespace {

// An absent field gives the empty text, so callers can't tell it from one written as "". `where`
// is the prefix that places the field in the error, as in "mods.version is not a string".
Result<std::string> stringField(const toml::table& table, std::string_view key, std::string_view where) {
  const toml::node* node = table.get(key);
  if (!node) return std::string();
  const auto* text = node->as_string();
  if (!text) return Fail(fmt::format("{}.{} is not a string", where, key));
  return text->get();
}

// What a dependency asks for: Forge's `mandatory` flag, or the `type` of
// NeoForge and later Forge.
enum class DependencyKind { Required, Optional, Incompatible };

Result<DependencyKind> kindOf(const toml::table& dependency, std::string_view where) {
  LUMVEX_TRY_ASSIGN(const std::string type, stringField(dependency, "type", where));
  // `type` wins over `mandatory`: with type = "optional" and mandatory = true the dependency is
  // Optional, and the flag isn't even checked for being a boolean.
  if (!type.empty()) {
    if (type == "required") return DependencyKind::Required;
    if (type == "incompatible") return DependencyKind::Incompatible;
    // "optional" and "discouraged" stop nothing.
    return DependencyKind::Optional;
  }
  if (const toml::node* mandatory = dependency.get("mandatory")) {
    const auto* flag = mandatory->as_boolean();
    if (!flag) return Fail(fmt::format("{}.mandatory is not a boolean", where));
    return flag->get() ? DependencyKind::Required : DependencyKind::Optional;
  }
  // With neither field present the dependency counts as required.
  return DependencyKind::Required;
}

Result<void> readDependencies(const toml::table& root, DeclaredMod& mod) {
  const toml::node* all = root.get("dependencies");
  if (!all) return {};
  const auto* table = all->as_table();
  if (!table) return Fail("dependencies is not a table");
  // `mod.id` must be set before this call, as it is the key of the mod's own list. Dependencies
  // filed under an ID that no mod in the file declares are not looked at.
  const toml::node* ofMod = table->get(mod.id);
  if (!ofMod) return {};
  const auto* list = ofMod->as_array();
  if (!list) return Fail(fmt::format("dependencies.{} is not a list of tables", mod.id));
  const std::string where = fmt::format("dependencies.{}", mod.id);
  for (const toml::node& element : *list) {
    const auto* dependency = element.as_table();
    if (!dependency) return Fail(fmt::format("{} is not a list of tables", where));
    ModReference reference;
    LUMVEX_TRY_ASSIGN(reference.id, stringField(*dependency, "modId", where));
    if (reference.id.empty()) return Fail(fmt::format("a dependency of {} has no modId", mod.id));
    LUMVEX_TRY_ASSIGN(std::string range, stringField(*dependency, "versionRange", where));
    // Without a version range the reference keeps an empty list, not a list holding an empty text.
    if (!range.empty()) reference.ranges.push_back(std::move(range));
    LUMVEX_TRY_ASSIGN(const DependencyKind kind, kindOf(*dependency, where));
    // An Optional dependency lands in neither list, though its fields were checked above. `kind`
    // has one value, so at most one of these two lines moves from `reference`.
    if (kind == DependencyKind::Required) mod.depends.push_back(std::move(reference));
    if (kind == DependencyKind::Incompatible) mod.breaks.push_back(std::move(reference));
  }
  return {};
}

Result<EntryMetadata> readModsToml(std::string_view text, MetadataFormat format) {
  toml::table root;
  try {
    // toml::parse reports bad syntax by throwing; it is caught here, where the line number is
    // still at hand for the message.
    root = toml::parse(text);
  } catch (const toml::parse_error& error) {
    return Fail(fmt::format("not valid TOML: {} (line {})", error.description(), error.source().begin.line));
  }
  const toml::node* mods = root.get("mods");
  // A missing `mods` and one of another type both leave `list` null and share one error. An empty
  // array passes and gives no mods.
  const auto* list = mods ? mods->as_array() : nullptr;
  if (!list) return Fail("mods is missing or not a list of tables");
  EntryMetadata entry;
  for (const toml::node& element : *list) {
    const auto* table = element.as_table();
    if (!table) return Fail("mods is not a list of tables");
    DeclaredMod mod{.format = format};
    LUMVEX_TRY_ASSIGN(mod.id, stringField(*table, "modId", "mods"));
    if (mod.id.empty()) return Fail("a mod has no modId");
    LUMVEX_TRY_ASSIGN(mod.version, stringField(*table, "version", "mods"));
    LUMVEX_TRY(readDependencies(root, mod));
    entry.mods.push_back(std::move(mod));
  }
  return entry;
}

}  // namespace

// Exceptions other than a parse error also become a failed Result here, so callers have one kind
// of failure to handle.
Result<EntryMetadata> ReadForgeModsToml(std::string_view text, MetadataFormat format) {
  try {
    return readModsToml(text, format);
  } catch (...) {
    return Fail(ErrorFromCurrentException());
  }
}

Result<EntryMetadata> ReadForgeJarJar(std::string_view text) {
  LUMVEX_TRY_ASSIGN(const boost::json::value document, ParseJson(text));
  const boost::json::value* jars = document.is_object() ? document.as_object().if_contains("jars") : nullptr;
  // The list is required here, while the Fabric reader takes a missing `jars` as no bundled jars.
  // `mods` stays empty in this result, since the format only lists paths.
  if (!jars || !jars->is_array()) return Fail("jars is missing or not a list");
  EntryMetadata entry;
  for (const boost::json::value& jar : jars->as_array()) {
    if (!jar.is_object()) return Fail("an element of jars is not an object");
    LUMVEX_TRY_ASSIGN(std::string path, RequiredString(jar.as_object(), "path"));
    entry.bundledJars.push_back(std::move(path));
  }
  return entry;
}

}  // namespace lumvex::jarmeta
