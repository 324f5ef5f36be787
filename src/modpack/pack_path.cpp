/*
 * Turns a path taken from a pack into a cleaned one, or into an error that quotes the path and
 * gives the reason. The raw text is checked first, then cleaned, and the cleaned form is compared
 * with "." and with lumvex's own names.
 */
#include "modpack/pack_path.h"

#include <fmt/format.h>

#include "base/quote.h"
#include "project/paths.h"

namespace lumvex::modpack {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool startsWithDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Whether an element is "..": on Windows "\" separates elements too, so
// "a\..\b" climbs as well.
bool climbs(std::string_view path) {
  std::size_t start = 0;
  // The loop runs one step past the last character so that the final element is tested too: in
  // "mods/.." the last test comes at i == 7 with start == 5. Whole elements are compared, so
  // "a..b" passes.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(path[i])) {
      if (path.substr(start, i - start) == "..") return true;
      start = i + 1;
    }
  }
  return false;
}

bool namesLumvexFile(std::string_view cleaned) {
  // Without a "/" the whole path is the first element. The two full names match only at the top,
  // so "mods/lumvex.toml" is allowed.
  const std::string_view first = cleaned.substr(0, cleaned.find('/'));
  return cleaned == "lumvex.toml" || cleaned == "lumvex.lock" || first.starts_with(".lumvex");
}

}  // namespace

Result<std::string> CheckPackPath(std::string_view path) {
  const auto refuse = [&](std::string_view why) {
    return Fail(fmt::format("unsafe path {} in the pack: {}", quote(path), why));
  };
  if (path.empty()) return refuse("it is empty");
  if (path.find('\0') != std::string_view::npos) return refuse("it holds a NUL byte");
  if (isSeparator(path.front())) return refuse("it starts with a separator");
  if (startsWithDrive(path)) return refuse("it starts with a drive");
  if (climbs(path)) return refuse("it holds \"..\"");
  std::string cleaned = project::CleanPath(path);
  if (cleaned == ".") return refuse("it names the project folder");
  if (namesLumvexFile(cleaned)) return refuse("it names a file of lumvex");
  return cleaned;
}

}  // namespace lumvex::modpack
