#include <fmt/chrono.h>
#include <fmt/format.h>

#include <ctime>
#include <filesystem>
#include <optional>

#include "base/files.h"
#include "base/quote.h"
#include "cli/commands.h"
#include "downloader/sha512.h"
#include "project/manifest.h"

namespace lumvex::cli {
namespace {

// The names of the temporary files lumvex makes beside the files it installs.
constexpr std::string_view kTemporaryPrefix = ".lumvex-";

// One log line: local date and time, then the text.
void logLine(std::ostream& err, const std::string& text) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  err << fmt::format("{:%Y/%m/%d %H:%M:%S} {}\n", local, text);
  err.flush();
}

// The service answers a digest it does not know with 404.
constexpr long long kNotFound = 404;

// The project of the file at `path`, by its digest; nullopt for a file the
// service does not know.
Result<std::optional<modrinth::DetailedProject>> identify(CommandContext& context, modrinth::Client& client,
                                                          const std::string& path) {
  LUMVEX_TRY_ASSIGN(std::string digest, downloader::SHA512(path));
  auto version = client.GetFileByHash(context.stop, digest);
  if (!version && version.error().HttpStatus() == kNotFound) return std::nullopt;
  if (!version) return Fail(Error::Wrap(fmt::format("scan {}", path), std::move(version).error()));
  auto project = client.Get(context.stop, version->ProjectID);
  if (!project) return Fail(Error::Wrap(fmt::format("scan {}", path), std::move(project).error()));
  return std::optional(std::move(*project));
}

// Names the Modrinth project of every file in `directory` by its SHA-512
// digest, one log line per file; a file the service does not know gets a
// line of its own. lumvex's own temporary files are passed over. Any other
// failure ends the scan.
Result<void> scanDir(CommandContext& context, const std::string& directory) {
  LUMVEX_TRY_ASSIGN(std::vector<std::string> names, ListDirectory(directory));
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  prompt::StatusScope status(context.console.Status(), "");
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name.starts_with(kTemporaryPrefix)) continue;
    status.Update(fmt::format("Looking up files: {} of {}", i + 1, names.size()));
    const std::string path = (std::filesystem::path(directory) / name).string();
    LUMVEX_TRY_ASSIGN(std::optional<modrinth::DetailedProject> project, identify(context, *client, path));
    logLine(context.console.Err(),
            project ? Printable(project->Slug) : fmt::format("{} is not on Modrinth", Printable(name)));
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
