// A path the project's path rule accepts always leads inside the project and
// outside its .git folder and lumvex's own files, however it is spelled and
// whatever links lie along it. The inputs run in a project of links made once:
// one out of the project, one into .git, one back to the project folder, one
// to a folder inside, one to itself and a dangling one out.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "base/ascii.h"
#include "fuzz/require.h"
#include "project/path_rule.h"

using lumvex::fuzz::Require;
namespace fs = std::filesystem;

namespace {

fs::path makeProject() {
  std::string name = (fs::temp_directory_path() / "lumvex-fuzz-path-XXXXXX").string();
  Require(::mkdtemp(name.data()) != nullptr, "a temporary project can be made");
  const fs::path root = fs::canonical(name);
  fs::create_directories(root / ".git/hooks");
  fs::create_directories(root / "mods/inner");
  fs::create_directory_symlink("/", root / "out");
  fs::create_directory_symlink("../.git/hooks", root / "mods/hooks");
  fs::create_directory_symlink("..", root / "mods/up");
  fs::create_directory_symlink("inner", root / "mods/near");
  fs::create_symlink("loop", root / "mods/loop");
  fs::create_symlink("/nonexistent/secret", root / "mods/gone");
  fs::current_path(root);
  return root;
}

// Where the system would write `cleaned`: its folder with every link
// followed, then the last element followed where it is a link. None when
// the system could not go there at all (a name too long, a loop).
std::optional<fs::path> landing(const fs::path& root, const std::string& cleaned) {
  std::error_code error;
  fs::path target = fs::weakly_canonical(root / cleaned, error);
  for (int hops = 0; !error && hops < 40 && fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
    const fs::path link = fs::read_symlink(target, error);
    if (!error) target = fs::weakly_canonical(target.parent_path() / link, error);
  }
  if (error) return std::nullopt;
  return target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path root = makeProject();
  const std::string path(reinterpret_cast<const char*>(data), size);
  const auto checked = lumvex::project::CheckProjectPath(path, "the input");
  if (!checked) return 0;
  const std::optional<fs::path> target = landing(root, *checked);
  if (!target) return 0;
  const std::string inside = target->lexically_relative(root).generic_string();
  Require(!inside.empty() && inside != "." && inside != ".." && !inside.starts_with("../"),
          "an accepted path lands inside the project");
  const std::string first = lumvex::AsciiLower(inside.substr(0, inside.find('/')));
  Require(first != ".git" && !first.starts_with(".lumvex") && first != "lumvex.toml" && first != "lumvex.lock",
          "an accepted path lands outside .git and lumvex's own files");
  return 0;
}
