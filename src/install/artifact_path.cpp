#include "install/artifact_path.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "base/ascii.h"
#include "base/quote.h"
#include "project/kinds.h"
#include "project/path_rule.h"
#include "project/paths.h"

namespace lumvex::install {
namespace {

// The last path element of a published file name. The name is outside
// input: it must name a file inside the install directory, never the
// directory or its parent. Control bytes are refused too: such a name would
// be a trap in every later listing.
Result<std::string> publishedName(std::string_view filename) {
  const std::size_t slash = filename.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? filename : filename.substr(slash + 1));
  const bool hasControl =
      std::ranges::any_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  if (name.empty() || name == "." || name == ".." || hasControl) {
    return Fail(fmt::format("unsafe file name {} for a project file", quote(filename)));
  }
  return name;
}

}  // namespace

Result<std::string> artifactPath(const project::Manifest& manifest, std::string_view projectType,
                                 std::string_view filename) {
  LUMVEX_TRY_ASSIGN(const std::string name, publishedName(filename));
  const project::Kind* kind = project::FindKind(projectType);
  if (kind == nullptr) return Fail(fmt::format("unsupported Modrinth project type {}", quote(projectType)));
  return manifest.GetPath().PathOf(*kind, name);
}

bool IsDisabledPath(std::string_view path) { return path.ends_with(kDisabledSuffix); }

std::string WithEnabledState(std::string_view path, bool enabled) {
  if (IsDisabledPath(path)) path.remove_suffix(kDisabledSuffix.size());
  return enabled ? std::string(path) : std::string(path) + std::string(kDisabledSuffix);
}

Result<std::string> packagePath(const project::Manifest& manifest, std::string_view projectType,
                                const modrinth::VersionFiles& file, const project::Package* locked,
                                std::optional<bool> enabled) {
  if (locked == nullptr) {
    LUMVEX_TRY_ASSIGN(const std::string path, artifactPath(manifest, projectType, file.Filename));
    return WithEnabledState(path, enabled.value_or(true));
  }
  const bool on = enabled.value_or(!IsDisabledPath(locked->Path));
  std::string path;
  if (!file.Hashes.Sha512.empty() && AsciiEqualFold(file.Hashes.Sha512, locked->SHA512)) {
    path = WithEnabledState(locked->Path, on);
  } else {
    LUMVEX_TRY_ASSIGN(const std::string name, publishedName(file.Filename));
    const std::string folder = std::filesystem::path(locked->Path).parent_path().generic_string();
    path = WithEnabledState(folder + "/" + name, on);
  }
  // A path made from the lock's is a path from a file like the lock's own.
  return project::CheckInstalledPath(path, "lumvex.lock", manifest.GetPath());
}

}  // namespace lumvex::install
