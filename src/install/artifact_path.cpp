#include "install/artifact_path.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/quote.h"

namespace lumvex::install {

Result<std::string> artifactPath(const project::Manifest& manifest, std::string_view projectType,
                                 std::string_view filename) {
  const std::size_t slash = filename.find_last_of("/\\");
  const std::string name(slash == std::string_view::npos ? filename : filename.substr(slash + 1));
  // The published name is outside input: it must name a file inside the
  // install directory, never the directory or its parent. Control bytes
  // are refused too: such a name would be a trap in every later listing.
  const bool hasControl =
      std::ranges::any_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  if (name.empty() || name == "." || name == ".." || hasControl) {
    return Fail(fmt::format("unsafe file name {} for a project file", quote(filename)));
  }
  const project::Paths paths = manifest.GetPath();
  if (projectType == "mod") return paths.ModPath(name);
  if (projectType == "plugin") return paths.PluginPath(name);
  if (projectType == "shader") return paths.ShaderPath(name);
  if (projectType == "datapack") return paths.DatapackPath(name);
  if (projectType == "resourcepack") return paths.ResourcePackPath(name);
  return Fail(fmt::format("unsupported Modrinth project type {}", quote(projectType)));
}

}  // namespace lumvex::install
