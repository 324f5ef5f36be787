#include "project/path_rule.h"

#include <filesystem>
#include <optional>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/files.h"
#include "base/quote.h"
#include "base/temp_names.h"

namespace lumvex::project {
namespace {

constexpr std::string_view kManifestOrigin = "lumvex.toml";

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool startsWithDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool climbs(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(path[i])) {
      if (path.substr(start, i - start) == "..") return true;
      start = i + 1;
    }
  }
  return false;
}

// Why a cleaned project-relative path may not be written, or empty when it
// may: the names are compared without letter case, as Windows and macOS
// compare them.
std::string_view reservedReason(std::string_view cleaned) {
  const std::string first = AsciiLower(cleaned.substr(0, cleaned.find('/')));
  if (first == ".git") return "it lies inside .git";
  if (first == "lumvex.toml" || first == "lumvex.lock" || first.starts_with(".lumvex")) {
    return "it names a file of lumvex";
  }
  return {};
}

// The path below the project directory that `resolved` (absolute, links
// followed) names, or none when it lies outside it.
std::optional<std::string> insideProject(const std::filesystem::path& resolved, const std::filesystem::path& root) {
  const std::filesystem::path relative = resolved.lexically_relative(root);
  if (relative.empty()) return std::nullopt;
  const std::string text = relative.generic_string();
  if (text == ".." || text.starts_with("../")) return std::nullopt;
  return text;
}

// Follows the elements of `cleaned` from the project directory as the
// system would: every symbolic link met must lead to a place inside the
// project, and where the path ends up the lexical rule must accept. Returns
// why not, or nothing.
Result<std::string> checkLinks(const std::string& cleaned) {
  LUMVEX_TRY_ASSIGN(const std::filesystem::path root, ResolvePath("."));
  std::filesystem::path reached = root;
  std::filesystem::path prefix;
  std::string lastLink;
  bool exists = true;
  for (const auto& element : std::filesystem::path(cleaned)) {
    prefix /= element;
    reached /= element;
    if (!exists) continue;
    // What cannot be looked at (a file where a folder should be) cannot be
    // written through either: the write fails on its own.
    const Result<EntryKind> kind = Inspect(reached);
    exists = kind && *kind != EntryKind::Missing;
    if (!kind || *kind != EntryKind::SymbolicLink) continue;
    lastLink = quote(prefix.generic_string());
    LUMVEX_TRY_ASSIGN(const std::filesystem::path target, FollowLinks(reached));
    LUMVEX_TRY_ASSIGN(reached, ResolvePath(target));
    if (!insideProject(reached, root)) {
      return fmt::format("it leads out of the project through the symbolic link {}", lastLink);
    }
  }
  if (lastLink.empty()) return std::string();
  const std::string inside = *insideProject(reached, root);
  if (inside == "." || !reservedReason(inside).empty()) {
    return fmt::format("it leads to {} through the symbolic link {}", quote(inside), lastLink);
  }
  return std::string();
}

Error refusal(std::string_view path, std::string_view origin, std::string_view why) {
  return Error(fmt::format("unsafe path {} in {}: {}", quote(path), origin, why));
}

Result<std::string> cleanRelative(std::string_view path, std::string_view origin) {
  if (path.empty()) return Fail(refusal(path, origin, "it is empty"));
  if (path.find('\0') != std::string_view::npos) return Fail(refusal(path, origin, "it holds a NUL byte"));
  if (isSeparator(path.front())) return Fail(refusal(path, origin, "it starts with a separator"));
  if (startsWithDrive(path)) return Fail(refusal(path, origin, "it starts with a drive"));
  if (climbs(path)) return Fail(refusal(path, origin, "it holds \"..\""));
  return CleanPath(WithForwardSlashes(path));
}

}  // namespace

Result<std::string> CheckPathSpelling(std::string_view path, std::string_view origin) {
  LUMVEX_TRY_ASSIGN(std::string cleaned, cleanRelative(path, origin));
  if (cleaned == ".") return Fail(refusal(path, origin, "it names the project folder"));
  if (const std::string_view why = reservedReason(cleaned); !why.empty()) return Fail(refusal(path, origin, why));
  return cleaned;
}

Result<std::string> CheckProjectPath(std::string_view path, std::string_view origin) {
  LUMVEX_TRY_ASSIGN(std::string cleaned, CheckPathSpelling(path, origin));
  LUMVEX_TRY_ASSIGN(const std::string why, checkLinks(cleaned));
  if (!why.empty()) return Fail(refusal(path, origin, why));
  return cleaned;
}

bool IsTemporaryFileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return IsTemporaryName(AsciiLower(name));
}

Result<std::string> CheckTargetPath(std::string_view path, std::string_view origin) {
  LUMVEX_TRY_ASSIGN(std::string cleaned, CheckProjectPath(path, origin));
  if (IsTemporaryFileName(cleaned)) return Fail(refusal(path, origin, "it names a temporary file of lumvex"));
  if (const Result<EntryKind> kind = Inspect(cleaned); kind && *kind == EntryKind::Directory) {
    return Fail(refusal(path, origin, "it is a directory"));
  }
  return cleaned;
}

Result<std::string> CheckInstalledPath(std::string_view path, std::string_view origin, const Paths& paths) {
  LUMVEX_TRY_ASSIGN(std::string cleaned, CheckTargetPath(path, origin));
  for (const std::string& dir : paths.Directories()) {
    const std::string cleanedDir = CleanPath(dir);
    if (cleanedDir == "." || cleaned.starts_with(cleanedDir + "/")) return cleaned;
  }
  return Fail(refusal(path, origin, "it lies in no install directory"));
}

Result<std::string> CheckInstallDirectory(std::string_view dir) {
  LUMVEX_TRY_ASSIGN(std::string cleaned, cleanRelative(dir, kManifestOrigin));
  if (cleaned == ".") return cleaned;
  return CheckProjectPath(dir, kManifestOrigin);
}

Result<void> CheckInstallDirectories(const Paths& paths) {
  for (const std::string& dir : paths.Directories()) LUMVEX_TRY(CheckInstallDirectory(dir));
  return {};
}

}  // namespace lumvex::project
