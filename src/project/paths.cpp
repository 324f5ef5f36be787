#include "project/paths.h"

#include <algorithm>
#include <vector>

namespace lumvex::project {
namespace {

constexpr std::string_view kDefaultMods = "mods";
constexpr std::string_view kDefaultResourcePacks = "resourcepacks";
constexpr std::string_view kDefaultDatapacks = "world/datapacks";
constexpr std::string_view kDefaultShaders = "shaderpacks";
constexpr std::string_view kDefaultPlugins = "plugins";

std::string directory(const std::string& configured, std::string_view fallback) {
  return configured.empty() ? std::string(fallback) : WithForwardSlashes(configured);
}

std::string join(const std::string& dir, std::string_view name) {
  if (name.empty()) return CleanPath(dir);
  return CleanPath(dir + "/" + std::string(name));
}

}  // namespace

std::string WithForwardSlashes(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::vector<std::string> Paths::Directories() const {
  return {ModsPath(), ResourcePacksPath(), DatapacksPath(), ShadersPath(), PluginsPath()};
}

std::string CleanPath(std::string_view path) {
  const bool rooted = path.starts_with('/');
  std::vector<std::string_view> elements;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view element = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      if (!elements.empty() && elements.back() != "..") {
        elements.pop_back();
      } else if (!rooted) {
        elements.push_back(element);
      }
      continue;
    }
    elements.push_back(element);
  }
  std::string out = rooted ? "/" : "";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out += '/';
    out += elements[i];
  }
  return out.empty() ? "." : out;
}

std::string Paths::ModsPath() const { return directory(Mods, kDefaultMods); }
std::string Paths::ResourcePacksPath() const { return directory(ResourcePacks, kDefaultResourcePacks); }
std::string Paths::DatapacksPath() const { return directory(Datapacks, kDefaultDatapacks); }
std::string Paths::ShadersPath() const { return directory(Shaders, kDefaultShaders); }
std::string Paths::PluginsPath() const { return directory(Plugins, kDefaultPlugins); }

std::string Paths::ModPath(std::string_view name) const { return join(ModsPath(), name); }
std::string Paths::ResourcePackPath(std::string_view name) const { return join(ResourcePacksPath(), name); }
std::string Paths::DatapackPath(std::string_view name) const { return join(DatapacksPath(), name); }
std::string Paths::ShaderPath(std::string_view name) const { return join(ShadersPath(), name); }
std::string Paths::PluginPath(std::string_view name) const { return join(PluginsPath(), name); }

}  // namespace lumvex::project
