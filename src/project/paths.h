#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumvex::project {

struct Kind;

// The install directories of the manifest's [paths] table. An empty field
// means the kind's default directory below the project directory.
struct Paths {
  std::string Mods;
  std::string ResourcePacks;
  std::string Datapacks;
  std::string Shaders;
  std::string Plugins;

  // The configured directory as written, "\" read as "/" (a manifest may
  // come from Windows), or the default.
  std::string ModsPath() const;
  std::string ResourcePacksPath() const;
  std::string DatapacksPath() const;
  std::string ShadersPath() const;
  std::string PluginsPath() const;

  // The five install directories, in the order above.
  std::vector<std::string> Directories() const;

  // The directory and a file path of a kind (kinds.h), as the accessors of
  // that kind give them.
  std::string DirectoryOf(const Kind& kind) const;
  std::string PathOf(const Kind& kind, std::string_view name) const;

  // The kind's directory joined with `name`, lexically cleaned.
  std::string ModPath(std::string_view name) const;
  std::string ResourcePackPath(std::string_view name) const;
  std::string DatapackPath(std::string_view name) const;
  std::string ShaderPath(std::string_view name) const;
  std::string PluginPath(std::string_view name) const;

  friend bool operator==(const Paths&, const Paths&) = default;
};

// `path` with every "\" turned into "/", the separator lumvex writes and
// compares project paths with on every platform.
std::string WithForwardSlashes(std::string_view path);

// The one form in which lumvex holds the paths it reads from the lock, the
// install record and the manifest's entries, so that they compare as plain
// strings: "\" read as "/", repeated "/" collapsed, "." elements and a
// trailing "/" dropped ("." for a path of nothing else). ".." elements and a
// leading "/" stay as written, so that the path rule still refuses what it
// would refuse in the file; "" stays "".
std::string NormalPath(std::string_view path);

// The shortest path naming the same file as `path` by lexical processing:
// repeated "/" collapse, "." elements go, ".." removes the element before
// it (and stays at the start of a relative path), "" becomes ".".
std::string CleanPath(std::string_view path);

}  // namespace lumvex::project
