/*
 * Turns the text of a plugin's YAML descriptor into one DeclaredMod with the jar list left empty.
 * ReadPluginYaml is the way in and the border for exceptions: readPlugin and its helpers throw on
 * a wrong shape, and so does yaml-cpp, and the catch clauses turn both into a failed Result. The
 * `paper` flag picks where the required plugins come from, a nested map by stage or a flat list.
 */
#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "base/exception_error.h"
#include "jarmeta/metadata_readers.h"

namespace lumvex::jarmeta {
namespace {

std::string scalar(const YAML::Node& node, std::string_view key) {
  const YAML::Node field = node[std::string(key)];
  if (!field) return {};
  // A key written without a value is null rather than a scalar, so it fails here, while a key left
  // out gives an empty string.
  if (!field.IsScalar()) throw std::runtime_error(fmt::format("{} is not a single value", key));
  return field.Scalar();
}

// A list of names; a single name stands for a list of one.
std::vector<std::string> names(const YAML::Node& node, std::string_view key) {
  const YAML::Node field = node[std::string(key)];
  std::vector<std::string> out;
  if (!field || field.IsNull()) return out;
  if (field.IsScalar()) {
    out.push_back(field.Scalar());
    return out;
  }
  if (!field.IsSequence()) throw std::runtime_error(fmt::format("{} is not a list", key));
  for (const YAML::Node& element : field) {
    if (!element.IsScalar()) throw std::runtime_error(fmt::format("an element of {} is not a name", key));
    out.push_back(element.Scalar());
  }
  return out;
}

// A plugin listed with nothing under it is a null node; looking up a key in that finds nothing, so
// it counts as required. A flag that is no boolean makes as<bool>() throw.
bool required(const YAML::Node& dependency) {
  const YAML::Node flag = dependency["required"];
  return !flag || flag.as<bool>();
}

// paper-plugin.yml: the plugins the server must load, under "server" (and
// "bootstrap"), each with `required` (true when left out).
std::vector<ModReference> paperDependencies(const YAML::Node& root) {
  std::vector<ModReference> out;
  const YAML::Node dependencies = root["dependencies"];
  if (!dependencies || dependencies.IsNull()) return out;
  if (!dependencies.IsMap()) throw std::runtime_error("dependencies is not a map");
  // A plugin listed under both stages is added twice.
  for (const char* stage : {"server", "bootstrap"}) {
    const YAML::Node plugins = dependencies[stage];
    if (!plugins || plugins.IsNull()) continue;
    if (!plugins.IsMap()) throw std::runtime_error(fmt::format("dependencies.{} is not a map", stage));
    for (const auto& plugin : plugins) {
      if (required(plugin.second)) out.push_back({.id = plugin.first.as<std::string>()});
    }
  }
  return out;
}

EntryMetadata readPlugin(std::string_view text, bool paper) {
  const YAML::Node root = YAML::Load(std::string(text));
  // An empty document parses to null, so it fails here before a key is looked up.
  if (!root.IsMap()) throw std::runtime_error("the document is not a map");
  DeclaredMod plugin{.format = MetadataFormat::Plugin};
  plugin.id = scalar(root, "name");
  if (plugin.id.empty()) throw std::runtime_error("name is missing");
  plugin.version = scalar(root, "version");
  plugin.apiVersion = scalar(root, "api-version");
  plugin.provides = names(root, "provides");
  if (paper) {
    plugin.depends = paperDependencies(root);
  } else {
    for (std::string& name : names(root, "depend")) plugin.depends.push_back({.id = std::move(name)});
    // softdepend only orders the loading: nothing is missing without it,
    // but a malformed one is still malformed.
    names(root, "softdepend");
  }
  EntryMetadata entry;
  entry.mods.push_back(std::move(plugin));
  return entry;
}

}  // namespace

Result<EntryMetadata> ReadPluginYaml(std::string_view text, bool paper) {
  try {
    return readPlugin(text, paper);
  } catch (const YAML::Exception& error) {
    return Fail(fmt::format("not valid YAML: {}", error.what()));
  } catch (...) {
    return Fail(ErrorFromCurrentException());
  }
}

}  // namespace lumvex::jarmeta
