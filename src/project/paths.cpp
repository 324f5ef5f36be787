/*
 * Works on path text alone and never asks the file system. Directory accessors go through
 * DirectoryOf, which picks the configured text or the kind's default; file accessors add a name
 * through join and CleanPath. CleanPath splits on "/" only, so DirectoryOf has to turn "\" into
 * "/" before it runs.
 */
#include "project/paths.h"

#include <algorithm>
#include <vector>

#include "project/kinds.h"

namespace lumvex::project {
namespace {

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
  std::vector<std::string> directories;
  for (const Kind* kind : kKinds) directories.push_back(DirectoryOf(*kind));
  return directories;
}

// `configured` is a member pointer, so one body serves every kind. The result isn't cleaned:
// "mods/" keeps its slash here and loses it only in PathOf.
std::string Paths::DirectoryOf(const Kind& kind) const {
  const std::string& configured = this->*kind.configured;
  return configured.empty() ? std::string(kind.defaultDirectory) : WithForwardSlashes(configured);
}

std::string Paths::PathOf(const Kind& kind, std::string_view name) const { return join(DirectoryOf(kind), name); }

// Example: "a\.\..//b/" becomes "a/../b", whereas CleanPath would fold the ".." and give "b".
std::string NormalPath(std::string_view path) {
  if (path.empty()) return "";
  const std::string slashed = WithForwardSlashes(path);
  std::string_view rest = slashed;
  std::string out = rest.starts_with('/') ? "/" : "";
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view element = rest.substr(0, slash);
    // For the last element `slash` is npos, and npos + 1 wraps to 0, which would remove nothing
    // and loop forever.
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    if (element.empty() || element == ".") continue;
    if (!out.empty() && out.back() != '/') out += '/';
    out += element;
  }
  return out.empty() ? "." : out;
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
      // A ".." cancels only a real name, so "../a/../../b" gives "../../b". In a rooted path a
      // surplus ".." is dropped: "/../a" gives "/a".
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

std::string Paths::ModsPath() const { return DirectoryOf(kMod); }
std::string Paths::ResourcePacksPath() const { return DirectoryOf(kResourcePack); }
std::string Paths::DatapacksPath() const { return DirectoryOf(kDatapack); }
std::string Paths::ShadersPath() const { return DirectoryOf(kShader); }
std::string Paths::PluginsPath() const { return DirectoryOf(kPlugin); }

std::string Paths::ModPath(std::string_view name) const { return PathOf(kMod, name); }
std::string Paths::ResourcePackPath(std::string_view name) const { return PathOf(kResourcePack, name); }
std::string Paths::DatapackPath(std::string_view name) const { return PathOf(kDatapack, name); }
std::string Paths::ShaderPath(std::string_view name) const { return PathOf(kShader, name); }
std::string Paths::PluginPath(std::string_view name) const { return PathOf(kPlugin, name); }

}  // namespace lumvex::project
