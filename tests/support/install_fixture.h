#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "http/transport.h"
#include "modrinth/client.h"
#include "support/digest.h"
#include "support/fake_http_server.h"
#include "support/fake_modrinth.h"
#include "support/manifest_text.h"
#include "support/temp_dir.h"

namespace lumvex::install {

// The project of the install tests.
inline const testing::ManifestFields kPack{.side = "client"};
// The manifest writeManifest() writes, without dependencies.
inline const std::string kManifestHead = testing::ManifestText(kPack);

// A lock file holding one Modrinth package of a project no run plans again.
inline constexpr std::string_view kStaleLock =
    "version = 1\n"
    "\n"
    "[[package]]\n"
    "name = 'Gone'\n"
    "source = 'modrinth'\n"
    "project_id = 'G'\n"
    "version_id = 'G1'\n"
    "version = '1.0'\n"
    "type = 'mod'\n"
    "path = 'mods/gone.jar'\n"
    "size = 4\n"
    "sha512 = "
    "'abcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcdabcda"
    "bcdabcdabcdabcd'\n"
    "direct = true\n";

// Every entry of a directory tree by relative path: a file's content (large
// ones by size and digest), "<dir>" for a directory, "<special>" for
// anything else.
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot SnapshotTree(const std::filesystem::path& dir);

// Entries of a directory tree whose name starts with ".lumvex-".
std::vector<std::string> TemporaryLeftovers(const std::filesystem::path& dir);

using testing::HexSHA512;

// A file served by a test's own HTTP server (which must handle its path),
// with the digest and size of `bytes`.
testing::FakeFile ServedFile(const testing::FakeHttpServer& server, const std::string& name, const std::string& bytes);

// What one add through the plan pipeline returned and printed.
struct InstallRun {
  Result<void> result;
  std::string out;
};

// A fabric client project on Minecraft 1.21.1 in a fresh working directory,
// with its manifest, and a fake service to install from.
// Members are public so that tables of cases can prepare them.
class InstallTest : public ::testing::Test {
 public:
  InstallTest();

  // Writes lumvex.toml as the program lays it out, with `dependencies` as
  // the body of a [dependencies] table (none when empty).
  void writeManifest(const std::string& dependencies = "");

  // Adds a project; its versions run on the manifest's Minecraft version,
  // fabric and both sides unless they say otherwise.
  void addProject(testing::FakeProject project, std::vector<testing::FakeVersion> versions);
  // A mod "<title>" with the ID `id`, the slug "slug-<id>" and one version
  // "<id>1" holding one file served by the fake. Returns that file.
  testing::FakeFile addMod(const std::string& id, const std::string& title, const std::string& filename,
                           const std::string& bytes, std::vector<testing::FakeDependency> dependencies = {});

  // Adds `ids` as `lumvex add` does (PlanChange, ApplyChange) with `input`
  // as the console's input.
  // `whileAsked` runs when the first answer is read, that is while the plan
  // waits for confirmation.
  InstallRun run(const std::vector<std::string>& ids, const std::string& input = "y\n",
                 std::function<void()> whileAsked = {});

  // Paths of the requests for files (downloads) the fake received.
  std::vector<std::string> fileRequests() const;
  std::vector<std::string> leftovers() const { return TemporaryLeftovers(dir.Path()); }
  TreeSnapshot snapshot() const { return SnapshotTree(dir.Path()); }

  testing::FakeModrinth fake;
  testing::ProjectDir dir;
  std::optional<modrinth::Client> client;
  std::shared_ptr<http::Transport> transport = http::Transport::Create().value();
  std::stop_source stop;
};

// Names each instance of a table of cases after the case's `name`.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& instance) const {
    return instance.param.name;
  }
};

// A required dependency on a project, at a version when one is given.
testing::FakeDependency Requires(const std::string& projectId, const std::string& versionId = "");

}  // namespace lumvex::install
