#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>

#include "base/files.h"
#include "base/local_time.h"
#include "base/quote.h"
#include "base/temp_names.h"
#include "cli/commands.h"
#include "downloader/sha512.h"
#include "project/manifest.h"
#include "project/targets.h"

namespace lumvex::cli {
namespace {

// One log line: local date and time, then the text.
void logLine(std::ostream& err, const std::string& text) {
  err << fmt::format("{:%Y/%m/%d %H:%M:%S} {}\n", LocalTime(std::time(nullptr)), text);
  err.flush();
}

// One file of the scan and, once known, its digest.
struct scannedFile {
  std::string name;
  std::string path;
  std::string digest;
};

// The lines of a batch of files, in order: each file's project slug, or a
// line saying that the service does not know it. The versions of all the
// digests come in one request, their projects in one more; a project the
// bulk answer leaves out is asked for on its own, so that its error is the
// one a single look-up gives.
Result<void> reportBatch(CommandContext& context, modrinth::Client& client, const std::string& directory,
                         const std::vector<scannedFile>& files) {
  if (files.empty()) return {};
  std::vector<std::string> digests;
  for (const scannedFile& file : files) digests.push_back(file.digest);
  auto versions = client.GetFilesByHash(context.stop, digests);
  if (!versions) return Fail(Error::Wrap(fmt::format("scan {}", directory), std::move(versions).error()));

  std::vector<std::string> projectIDs;
  for (const auto& [digest, version] : *versions) {
    if (std::ranges::find(projectIDs, version.ProjectID) == projectIDs.end()) projectIDs.push_back(version.ProjectID);
  }
  auto projects = client.GetProjects(context.stop, projectIDs);
  if (!projects) return Fail(Error::Wrap(fmt::format("scan {}", directory), std::move(projects).error()));
  std::map<std::string, std::string> slugs;
  for (const modrinth::DetailedProject& project : *projects) slugs[project.ID] = project.Slug;

  for (const scannedFile& file : files) {
    const auto version = versions->find(file.digest);
    if (version == versions->end()) {
      logLine(context.console.Err(), fmt::format("{} is not on Modrinth", Printable(file.name)));
      continue;
    }
    auto slug = slugs.find(version->second.ProjectID);
    if (slug == slugs.end()) {
      auto project = client.Get(context.stop, version->second.ProjectID);
      if (!project) return Fail(Error::Wrap(fmt::format("scan {}", file.path), std::move(project).error()));
      slug = slugs.emplace(project->ID, project->Slug).first;
    }
    logLine(context.console.Err(), Printable(slug->second));
  }
  return {};
}

// Names the Modrinth project of every file in `directory` by its SHA-512
// digest, one log line per file in name order; a file the service does not
// know gets a line of its own. lumvex's own temporary files are passed
// over. The files are looked up a batch at a time; a file that cannot be
// read ends the scan after the lines of the files before it.
Result<void> scanDir(CommandContext& context, const std::string& directory) {
  Result<std::vector<std::string>> listed = ListDirectory(directory);
  if (!listed && listed.error().Is(std::errc::not_a_directory)) {
    return Fail(
        Error::Wrap(fmt::format("cannot scan {}: it is a file, not a folder", directory), std::move(listed).error()));
  }
  if (!listed) return Fail(std::move(listed).error());
  const std::vector<std::string>& names = *listed;
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  prompt::StatusScope status(context.console.Status(), "");
  std::vector<scannedFile> batch;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (IsTemporaryName(name)) continue;
    status.Update(fmt::format("Looking up files: {} of {}", i + 1, names.size()));
    scannedFile file{.name = name, .path = (std::filesystem::path(directory) / name).generic_string()};
    auto digest = downloader::SHA512(file.path);
    if (!digest) {
      LUMVEX_TRY(reportBatch(context, *client, directory, batch));
      return Fail(std::move(digest).error());
    }
    file.digest = std::move(*digest);
    batch.push_back(std::move(file));
    if (batch.size() == modrinth::Client::kBulkLimit) {
      LUMVEX_TRY(reportBatch(context, *client, directory, batch));
      batch.clear();
    }
  }
  return reportBatch(context, *client, directory, batch);
}

Result<void> scanCmdExecutor(CommandContext& context) {
  LUMVEX_TRY_ASSIGN(const project::Manifest* loaded, context.session.Manifest());
  const project::Manifest& manifest = *loaded;
  // A server on a plugin platform keeps its code in the plugins folder.
  const project::Paths paths = manifest.GetPath();
  return scanDir(context,
                 project::IsPluginPlatform(manifest.Project.Platform) ? paths.PluginsPath() : paths.ModsPath());
}

}  // namespace

void RegisterScanCommand(CommandTree& tree) {
  tree.Add({.use = "scan",
            .shortText = "Name the Modrinth project of each file in the mods (or plugins) folder",
            .run = scanCmdExecutor});
}

}  // namespace lumvex::cli
