#pragma once

// Fixtures of the command tests: a Fabric 1.21.1 client project, a small
// Modrinth catalogue on the fake server, and views of what a run left on
// disk and on the console.

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/command.h"
#include "modrinth/client.h"
#include "support/fake_modrinth.h"
#include "support/manifest_text.h"
#include "support/run_in_process.h"
#include "support/temp_dir.h"

namespace lumvex::testing {

inline const std::string kManifest = ManifestText({.platformVersion = "0.16.9", .side = "client"});

inline cli::RunOptions OptionsFor(const FakeModrinth& modrinth) {
  return {.api = {.baseURL = modrinth.BaseURL(), .contactEmail = "dev@example.com", .memo = true, .pace = true},
          .webHost = "modrinth.com"};
}

// A mod of the catalogue: the project, and its one version for Fabric
// 1.21.1 on both sides with one file named "<slug>-<version number>.jar".
struct CatalogueMod {
  FakeProject project;
  std::string versionID;
  std::string versionNumber;
  std::size_t size;
  std::vector<FakeDependency> dependencies;
};

inline const CatalogueMod kSodium{
    {.id = "AANobbMI", .slug = "sodium", .title = "Sodium", .author = "jellysquid3"}, "Sd060Vid", "0.6.0", 786432};
inline const CatalogueMod kFabricAPI{
    {.id = "P7dR8mSH", .slug = "fabric-api", .title = "Fabric API", .author = "modmuss50"},
    "Fa01001V",
    "0.100.1+1.21",
    262144};
inline const CatalogueMod kClothConfigLatest{
    {.id = "Hn4Tq2Lp", .slug = "cloth-config", .title = "Cloth Config API", .author = "shedaniel"},
    "Cc141Vid",
    "15.0.141",
    600000};
inline const CatalogueMod kClothConfigOlder{kClothConfigLatest.project, "Cc140Vid", "15.0.140", 524288};
inline const CatalogueMod kSkyHUD{{.id = "Xq7Lm2Pa", .slug = "skyhud", .title = "Sky HUD", .author = "skyfarer"},
                                  "Pz5Nd9Ce",
                                  "2.3.0",
                                  1572864,
                                  {{.projectId = "Hn4Tq2Lp"}, {.projectId = "P7dR8mSH"}}};

inline std::string FileName(const CatalogueMod& mod) { return mod.project.slug + "-" + mod.versionNumber + ".jar"; }

// The bytes of a mod's file: its size, and different for every version.
inline std::string FileBytes(const CatalogueMod& mod) {
  std::string bytes = FileName(mod);
  bytes.resize(mod.size, 'x');
  return bytes;
}

// Puts the mods on the fake server; a project's versions are listed newest
// first, in the order given. The files are listed at `fileHost` ("https://
// host:port", a front that passes requests on to the fake) when one is
// given. Returns the published files by version ID.
inline std::map<std::string, FakeFile> AddCatalogue(FakeModrinth& modrinth, const std::vector<CatalogueMod>& mods,
                                                    const std::string& fileHost = "") {
  std::set<std::string> projects;
  std::map<std::string, FakeFile> files;
  for (const CatalogueMod& mod : mods) {
    if (projects.insert(mod.project.id).second) modrinth.AddProject(mod.project);
    FakeFile file = modrinth.AddFile(FileName(mod), FileBytes(mod));
    if (!fileHost.empty()) file.url = fileHost + file.url.substr(modrinth.Http().BaseURL().size());
    modrinth.AddVersion(
        mod.project.id,
        {mod.versionID, mod.versionNumber, {"1.21.1"}, {"fabric"}, "client_and_server", {file}, mod.dependencies});
    files[mod.versionID] = file;
  }
  return files;
}

// How a newer version is published: for which Minecraft version, of which
// type, and when.
struct NewerRelease {
  std::string gameVersion = "1.21.1";
  std::string versionType = "release";
  std::string datePublished = "2024-06-01T00:00:00Z";
};

// Publishes a version of a catalogue mod newer than every other one, and
// records its file in `files`.
inline void ReleaseNewer(FakeModrinth& modrinth, const CatalogueMod& mod, std::map<std::string, FakeFile>& files,
                         const NewerRelease& release = {}) {
  FakeFile file = modrinth.AddFile(FileName(mod), FileBytes(mod));
  modrinth.ReleaseVersion(mod.project.id, {.id = mod.versionID,
                                           .versionNumber = mod.versionNumber,
                                           .gameVersions = {release.gameVersion},
                                           .loaders = {"fabric"},
                                           .environment = "client_and_server",
                                           .files = {file},
                                           .dependencies = mod.dependencies,
                                           .versionType = release.versionType,
                                           .datePublished = release.datePublished});
  files[mod.versionID] = file;
}

// One [[package]] of the lock as the installer records a catalogue mod in
// the default mods directory.
inline std::string LockPackageText(const CatalogueMod& mod, const std::map<std::string, FakeFile>& files, bool direct,
                                   const std::vector<const CatalogueMod*>& dependencies = {}) {
  std::string text = "\n[[package]]\nname = '" + mod.project.title + "'\nsource = 'modrinth'\nproject_id = '" +
                     mod.project.id + "'\nversion_id = '" + mod.versionID + "'\nversion = '" + mod.versionNumber +
                     "'\ntype = 'mod'\npath = 'mods/" + FileName(mod) + "'\nsize = " + std::to_string(mod.size) +
                     "\nsha512 = '" + files.at(mod.versionID).sha512 + "'\ndirect = " + (direct ? "true" : "false") +
                     "\n";
  for (const CatalogueMod* dependency : dependencies) {
    text += "\n[[package.dependencies]]\nproject_id = '" + dependency->project.id + "'\nversion_id = '" +
            dependency->versionID + "'\nrequired = true\n";
  }
  return text;
}

inline void ExpectSuccess(const CommandResult& result) {
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0);
}

// Every regular file below `dir` with its content, by relative path; the
// machine's install record (".lumvex/") is left out, so that a snapshot
// shows what a project holds and can be compared across machines.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (auto entry = std::filesystem::recursive_directory_iterator(dir);
       entry != std::filesystem::recursive_directory_iterator(); ++entry) {
    if (entry->path().filename() == ".lumvex") {
      entry.disable_recursion_pending();
      continue;
    }
    if (entry->is_regular_file()) {
      files[std::filesystem::relative(entry->path(), dir).generic_string()] = ReadFile(entry->path());
    }
  }
  return files;
}

// Console output with the download progress made comparable: redraws that a
// later one overwrote are dropped, and the speed, which varies from run to
// run, must have its number form and is replaced by "<speed>".
inline std::string StableProgress(const std::string& out) {
  static const std::regex overwritten("\r[^\r\n]*(?=\r)");
  static const std::regex speed("  [0-9]+\\.[0-9]{2} MiB/s(\n|$)");
  return std::regex_replace(std::regex_replace(out, overwritten, ""), speed, "  <speed> MiB/s$1");
}

// The final progress line of a whole download of `fileName`, as
// StableProgress leaves it.
inline std::string ProgressLine(const std::string& fileName, const std::string& mib) {
  std::string bar;
  for (int i = 0; i < 30; ++i) bar += "\u2588";
  return "\r" + fileName + " [" + bar + "] 100.00%  " + mib + " / " + mib + " MiB  <speed> MiB/s\n";
}

// A project directory holding kManifest, as the working directory, and a
// fake service with the catalogue given to the constructor.
class CommandTest : public ::testing::Test {
 protected:
  explicit CommandTest(const std::vector<CatalogueMod>& catalogue) : files_(AddCatalogue(modrinth_, catalogue)) {
    WriteFile("lumvex.toml", kManifest);
  }

  CommandResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    return RunInProcess(args, input, OptionsFor(modrinth_));
  }

  // A client of its own on the fake service, to learn what an operation
  // answers when a command is expected to pass that answer on unchanged.
  modrinth::Client Client() {
    auto client = modrinth::NewClient(OptionsFor(modrinth_).api);
    if (!client) throw std::runtime_error(client.error().Message());
    return std::move(*client);
  }

  // The request targets (path and query) sent to `path`.
  std::vector<std::string> TargetsOf(const std::string& path) const {
    std::vector<std::string> targets;
    for (const RecordedRequest& request : modrinth_.RequestsTo(path)) targets.push_back(request.target);
    return targets;
  }

  std::vector<std::string> RequestPaths() const {
    std::vector<std::string> paths;
    for (const RecordedRequest& request : modrinth_.Requests()) paths.push_back(request.path);
    return paths;
  }

  ProjectDir dir_;
  FakeModrinth modrinth_;
  std::map<std::string, FakeFile> files_;
};

}  // namespace lumvex::testing
