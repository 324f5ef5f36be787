/*
 * Builds whole-file reading and path resolution on the primitives that each platform supplies,
 * such as ReadSome, Inspect and ReadLink. Failures of those primitives are passed on unchanged,
 * while the std::filesystem calls report through an error_code that is turned into an Error here.
 */
#include "base/files.h"

#include <array>
#include <cerrno>
#include <system_error>

namespace lumvex {
namespace {

// As many links as the Linux kernel follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

}  // namespace

Result<std::string> ReadWholeFile(const std::filesystem::path& path) {
  LUMVEX_TRY_ASSIGN(const FileDescriptor file, OpenForReading(path));
  std::string content;
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    LUMVEX_TRY_ASSIGN(const std::size_t n, ReadSome(file, buffer, path));
    if (n == 0) return content;
    content.append(buffer.data(), n);
  }
}

Result<std::filesystem::path> CurrentDirectory() {
  std::error_code error;
  std::filesystem::path dir = std::filesystem::current_path(error);
  if (error) return Fail(Error::System("find the working directory", error));
  return dir;
}

std::filesystem::path DirectoryOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

Result<std::filesystem::path> FollowLinks(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  // The bound is inclusive because the last round has to inspect where the 40th link led: a chain
  // of 40 links succeeds, one of 41 ends in ELOOP.
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(current));
    if (kind != EntryKind::SymbolicLink) return current;
    LUMVEX_TRY_ASSIGN(const std::filesystem::path next, ReadLink(current));
    // A relative target counts from the directory that holds the link: /a/b pointing to c leads to
    // /a/c.
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return Fail(Error::FromErrno("follow links " + path.string(), ELOOP));
}

Result<std::filesystem::path> ResolvePath(const std::filesystem::path& path) {
  std::error_code error;
  // Made absolute first, since weakly_canonical can leave a relative path relative when its first
  // part does not exist.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (!error) {
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    if (!error) return resolved;
  }
  return Fail(Error::System("resolve " + path.string(), error));
}

}  // namespace lumvex
