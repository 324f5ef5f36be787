/*
 * Compares the names used in the manifest's source with fixed lists of known ones and words a
 * warning for each stranger. One Checker is given the root, [project], [paths] and each dependency
 * written as a table; it collects the warnings with their positions, and Lines sorts them at the
 * end. Nothing is changed and no error is returned.
 */
#include "project/manifest_warnings.h"

#include <fmt/format.h>

#include <algorithm>
#include <tuple>

#include "base/closest_name.h"
#include "project/toml_reader.h"
#include "project/toml_writer.h"

namespace lumvex::project {
namespace {

// `table` decides how a suggestion is spelled: as a section in brackets or as a plain key.
struct KnownName {
  std::string_view name;
  bool table = false;
};

// These lists stand apart from the fieldsOf lists and from kKinds. A key added there must be added
// here too, or it is reported as unknown.
const std::vector<KnownName> kTopLevel{{"version", false}, {"project", true}, {"paths", true}, {"dependencies", true}};
const std::vector<KnownName> kProjectKeys{{"name"}, {"minecraft"}, {"platform"}, {"platform_version"},
                                          {"side"}, {"channel"}};
const std::vector<KnownName> kPathsKeys{{"mods"}, {"resource_packs"}, {"datapacks"}, {"shaders"}, {"plugins"}};
const std::vector<KnownName> kDependencyKeys{{"project_id"}, {"version"}, {"path"}, {"channel"}, {"enabled"}};

struct Warning {
  toml::source_position at;
  std::string text;
};

class Checker {
 public:
  explicit Checker(const TomlSource& source) : source_(source) {}

  // `where` names the table for unknown keys (" in [project]"); `path` holds
  // its keys for unknown sections ("[project.extra]").
  void Table(const toml::table& table, const std::vector<std::string>& path, std::string_view where,
             const std::vector<KnownName>& known) {
    std::vector<std::string_view> names;
    for (const KnownName& k : known) names.push_back(k.name);
    for (const auto& [key, node] : table) {
      if (std::ranges::find(names, key.str()) != names.end()) continue;
      // The form comes from how the unknown name is written, while the suggestion below takes its
      // form from the known name it resembles.
      std::string text = WrittenAsSection(node)
                             ? fmt::format("unknown table {}", section(path, key.str(), node.is_array()))
                             : fmt::format("unknown key {}{}", KeyText(key.str()), where);
      if (const auto closest = ClosestName(key.str(), names)) {
        // The search cannot miss, since `closest` was picked from the names of `known`.
        const bool isTable = std::ranges::find(known, *closest, &KnownName::name)->table;
        text += fmt::format("; did you mean {}?", isTable ? section(path, *closest, false) : KeyText(*closest));
      }
      warnings_.push_back({key.source().begin, fmt::format("{}: {}", source_.LineLocation(key.source().begin), text)});
    }
  }

  // Callable only on an expiring Checker, because it moves the texts out of the stored warnings.
  std::vector<std::string> Lines() && {
    // Warnings arrive table by table, the root first, so they have to be sorted to follow the
    // file.
    std::stable_sort(warnings_.begin(), warnings_.end(), [](const Warning& a, const Warning& b) {
      return std::tie(a.at.line, a.at.column) < std::tie(b.at.line, b.at.column);
    });
    std::vector<std::string> lines;
    for (Warning& warning : warnings_) lines.push_back(std::move(warning.text));
    return lines;
  }

 private:
  // "[a.b]", or "[[a.b]]" for an array of tables.
  static std::string section(const std::vector<std::string>& path, std::string_view key, bool array) {
    // With path {"dependencies", "abc"}, key "x" and `array` set, the result is
    // "[[dependencies.abc.x]]".
    std::vector<std::string> keys;
    for (const std::string& part : path) keys.push_back(KeyText(part));
    keys.push_back(KeyText(key));
    const std::string dotted = fmt::format("{}", fmt::join(keys, "."));
    return array ? "[[" + dotted + "]]" : "[" + dotted + "]";
  }

  const TomlSource& source_;
  std::vector<Warning> warnings_;
};

}  // namespace

std::vector<std::string> UnknownNameWarnings(const Manifest& manifest) {
  if (!manifest.Source) return {};
  const toml::table& root = manifest.Source->Root();
  Checker checker(*manifest.Source);
  // Each call looks at one level only, so an unknown table gives one warning and none for the keys
  // inside it.
  checker.Table(root, {}, "", kTopLevel);
  if (const toml::table* project = root["project"].as_table()) {
    checker.Table(*project, {"project"}, " in [project]", kProjectKeys);
  }
  if (const toml::table* paths = root["paths"].as_table()) checker.Table(*paths, {"paths"}, " in [paths]", kPathsKeys);
  if (const toml::table* dependencies = root["dependencies"].as_table()) {
    for (const auto& [name, value] : *dependencies) {
      // Dependency names are the user's own and are not checked. An entry that is not a table has
      // no keys to look at.
      if (const toml::table* entry = value.as_table()) {
        checker.Table(*entry, {"dependencies", std::string(name.str())},
                      fmt::format(" in dependency {}", KeyText(name.str())), kDependencyKeys);
      }
    }
  }
  return std::move(checker).Lines();
}

}  // namespace lumvex::project
