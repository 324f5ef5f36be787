#include <dirent.h>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <memory>

#include "base/quote.h"
#include "cli/commands.h"
#include "downloader/sha512.h"
#include "project/manifest.h"

namespace lumvex::cli {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The names in a directory, sorted byte for byte.
Result<std::vector<std::string>> listDirectory(const std::string& directory) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
  if (!dir) return Fail(Error::FromErrno("open " + directory, errno));
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  if (errno != 0) return Fail(Error::FromErrno("read " + directory, errno));
  std::sort(names.begin(), names.end());
  return names;
}

// One log line: local date and time, then the text.
void logLine(std::ostream& err, const std::string& text) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  err << fmt::format("{:%Y/%m/%d %H:%M:%S} {}\n", local, text);
  err.flush();
}

// Names the Modrinth project of every file in `directory` by its SHA-512
// digest, one log line per file; the first failure ends the scan.
Result<void> scanDir(CommandContext& context, const std::string& directory) {
  LUMVEX_TRY_ASSIGN(std::vector<std::string> names, listDirectory(directory));
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  for (const std::string& name : names) {
    const std::string path = (std::filesystem::path(directory) / name).string();
    LUMVEX_TRY_ASSIGN(std::string digest, downloader::SHA512(path));
    LUMVEX_TRY_ASSIGN(modrinth::GetFileByHashResp version, client->GetFileByHash(context.stop, digest));
    LUMVEX_TRY_ASSIGN(modrinth::DetailedProject project, client->Get(context.stop, version.ProjectID));
    logLine(context.console.Err(), Printable(project.Slug));
  }
  return {};
}

Result<void> scanCmdExecutor(CommandContext& context) {
  LUMVEX_TRY_ASSIGN(project::Manifest manifest, loadManifest(context));
  return scanDir(context, manifest.GetPath().ModsPath());
}

}  // namespace

void RegisterScanCommand(CommandTree& tree) { tree.Add({.use = "scan", .run = scanCmdExecutor}); }

}  // namespace lumvex::cli
