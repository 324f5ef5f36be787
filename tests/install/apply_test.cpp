#include "install/apply.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "project/lock.h"
#include "support/install_fixture.h"
#include "support/shown_path.h"

namespace lumvex::install {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::EndsWith;
using testing::FakeFile;
using ::testing::IsEmpty;
using ::testing::Matcher;
using testing::ReadFile;
using ::testing::StartsWith;
using testing::WriteFile;

// Carried over from run to run: one package without a project ID, one with.
constexpr std::string_view kLocalPackages =
    "version = 1\n"
    "\n"
    "[[package]]\n"
    "name = 'Hand Made'\n"
    "source = 'local'\n"
    "version = '0.1'\n"
    "type = 'mod'\n"
    "path = 'mods/hand-made.jar'\n"
    "size = 3\n"
    "sha512 = "
    "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaaaaaaaaaaa'\n"
    "direct = true\n"
    "\n"
    "[package.metadata]\n"
    "id = 'handmade'\n"
    "artifact_version = '0.1'\n"
    "\n"
    "[[package]]\n"
    "name = 'Zoned'\n"
    "source = 'local'\n"
    "project_id = 'Z'\n"
    "version = '2'\n"
    "type = 'mod'\n"
    "path = 'mods/zoned.jar'\n"
    "size = 5\n"
    "sha512 = "
    "'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
    "bbbbbbbbbbbbbbb'\n"
    "direct = false\n"
    "\n"
    "[[package]]\n"
    "name = 'Alpha'\n"
    "source = 'modrinth'\n"
    "project_id = 'A'\n"
    "version_id = 'A0'\n"
    "version = '0.9'\n"
    "type = 'mod'\n"
    "path = 'mods/alpha-0.9.jar'\n"
    "size = 7\n"
    "sha512 = "
    "'ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"
    "ccccccccccccccc'\n"
    "direct = false\n"
    "\n"
    "[[package]]\n"
    "name = 'Gone'\n"
    "source = 'modrinth'\n"
    "project_id = 'G'\n"
    "version = '1'\n"
    "type = 'mod'\n"
    "path = 'mods/gone.jar'\n"
    "size = 4\n"
    "sha512 = "
    "'ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd"
    "ddddddddddddddd'\n"
    "direct = true\n";

using ApplyTest = InstallTest;

TEST_F(ApplyTest, InstallsOverOldFilesRecordsAndLeavesNoBackup) {
  addMod("A", "Alpha", "alpha.jar", "new alpha", {Requires("B"), {.projectId = "O", .dependencyType = "optional"}});
  const FakeFile beta = addMod("B", "Beta", "beta.jar", "beta");
  WriteFile("mods/alpha.jar", "old alpha");
  WriteFile("lumvex.lock", std::string(kLocalPackages));
  const auto previous = project::LoadLock();
  ASSERT_TRUE(previous.has_value()) << previous.error().Message();

  const InstallRun installed = run({"A"});
  ASSERT_TRUE(installed.result.has_value()) << installed.result.error().Message();
  EXPECT_EQ(ReadFile("mods/alpha.jar"), "new alpha");
  EXPECT_EQ(ReadFile("mods/beta.jar"), "beta");
  EXPECT_THAT(leftovers(), IsEmpty());
  EXPECT_EQ(ReadFile("lumvex.toml"), std::string(kManifestHead) + "\n[dependencies]\nslug-A = \"*\"\n");

  const auto lock = project::LoadLock();
  ASSERT_TRUE(lock.has_value()) << lock.error().Message();
  const project::Package alpha{
      .Name = "Alpha",
      .Source = project::Source::Modrinth,
      .ProjectID = "A",
      .VersionID = "A1",
      .Version = "1.0",
      .Type = "mod",
      .Path = "mods/alpha.jar",
      .Size = 9,
      .SHA512 = HexSHA512("new alpha"),
      .Direct = true,
      .Metadata = std::nullopt,
      .Dependencies = {{.ProjectID = "B", .VersionID = "B1", .Required = true},
                       {.ProjectID = "O", .VersionID = "", .Required = false}},
  };
  const project::Package betaPackage{.Name = "Beta",
                                     .Source = project::Source::Modrinth,
                                     .ProjectID = "B",
                                     .VersionID = "B1",
                                     .Version = "1.0",
                                     .Type = "mod",
                                     .Path = "mods/beta.jar",
                                     .Size = beta.size,
                                     .SHA512 = beta.sha512,
                                     .Direct = false};
  // The local packages survive; the Modrinth ones give way to this run's.
  const std::vector<project::Package> expected{previous->Packages[0], alpha, betaPackage, previous->Packages[1]};
  EXPECT_EQ(lock->Packages, expected);
}

TEST(ManifestContainsProject, OnlyRemoteEntriesNamingTheProjectCount) {
  const modrinth::DetailedProject project{.ID = "AANobbMI", .Slug = "sodium"};
  struct Case {
    std::string name;
    std::optional<std::map<std::string, project::Dependency>> entries;
    bool contains;
  };
  const Case cases[] = {
      {"no dependency table", std::nullopt, false},
      {"empty table", std::map<std::string, project::Dependency>{}, false},
      {"by slug", {{{"sodium", {.Version = "*"}}}}, true},
      {"by ID", {{{"AANobbMI", {.Version = "0.5.0"}}}}, true},
      {"by project_id", {{{"fast-render", {.ProjectID = "AANobbMI"}}}}, true},
      {"local under the slug", {{{"sodium", {.Path = "mods/sodium.jar"}}}}, false},
      {"another project", {{{"lithium", {.Version = "*"}}, {"x", {.ProjectID = "gvQqBUqZ"}}}}, false},
  };
  for (const Case& c : cases) {
    project::Manifest manifest;
    manifest.Dependencies = c.entries;
    EXPECT_EQ(manifestContainsProject(manifest, project), c.contains) << c.name;
  }
}

// Six mods, Alpha, Beta, Gamma, Kappa, Omega and Zeta, installed in that
// order over the old files of the first two, their downloads side by side.
// A download fails while others run or are staged.
struct DownloadFault {
  std::string name;
  // Gamma's file as the service publishes it; may also set up a fault elsewhere.
  std::function<FakeFile(InstallTest&)> gammaFile;
  Matcher<std::string> message;
  // The files whose progress lines the run prints, in order: those of a
  // run one file after another that stopped at the first failure.
  std::vector<std::string> lines;
};

class DownloadFaultTest : public InstallTest, public ::testing::WithParamInterface<DownloadFault> {};

// The file names of the progress lines in `out`, in order.
std::vector<std::string> progressLineNames(const std::string& out) {
  static const std::regex line("\r([^ \n]+) \\[");
  std::vector<std::string> names;
  for (auto match = std::sregex_iterator(out.begin(), out.end(), line); match != std::sregex_iterator(); ++match) {
    names.push_back((*match)[1]);
  }
  return names;
}

TEST_P(DownloadFaultTest, LeavesEverythingAsItWas) {
  addMod("A", "Alpha", "alpha.jar", "new alpha");
  addMod("B", "Beta", "beta.jar", "new beta");
  const FakeFile gamma = GetParam().gammaFile(*this);
  addProject({.id = "C", .slug = "slug-C", .title = "Gamma"}, {{.id = "C1", .versionNumber = "1.0", .files = {gamma}}});
  addMod("K", "Kappa", "kappa.jar", "new kappa");
  addMod("O", "Omega", "omega.jar", "new omega");
  addMod("Z", "Zeta", "zeta.jar", "new zeta");
  WriteFile("mods/alpha.jar", "old alpha");
  WriteFile("mods/beta.jar", "old beta");
  WriteFile("lumvex.lock", std::string(kStaleLock));
  const TreeSnapshot before = snapshot();

  const InstallRun failed = run({"A", "B", "C", "K", "O", "Z"});
  ASSERT_FALSE(failed.result.has_value());
  EXPECT_THAT(failed.result.error().Message(), GetParam().message);
  EXPECT_EQ(fake.RequestsTo("/files/alpha.jar").size(), 1u);
  EXPECT_EQ(progressLineNames(failed.out), GetParam().lines) << failed.out;
  EXPECT_EQ(snapshot(), before);
  EXPECT_THAT(leftovers(), IsEmpty());
}

std::vector<DownloadFault> downloadFaults() {
  return {
      {"ThirdNotFound",
       [](InstallTest& t) {
         t.fake.Override("/files/gamma.jar", 404, "");
         return t.fake.AddFile("gamma.jar", "new gamma");
       },
       "download failed: 404 Not Found",
       {"alpha.jar", "beta.jar"}},
      {"ThirdNotFoundOnceTheOthersAreStaged",
       [](InstallTest& t) {
         t.fake.Override("/files/gamma.jar", 404, "");
         t.fake.Delay("/files/gamma.jar", 300ms);
         return t.fake.AddFile("gamma.jar", "new gamma");
       },
       "download failed: 404 Not Found",
       {"alpha.jar", "beta.jar"}},
      {"ThirdWithAWrongDigest",
       [](InstallTest& t) {
         FakeFile file = t.fake.AddFile("gamma.jar", "new gamma");
         file.sha512 = HexSHA512("other bytes");
         return file;
       },
       "SHA-512 mismatch for gamma.jar: expected " + HexSHA512("other bytes") + ", got " + HexSHA512("new gamma"),
       {"alpha.jar", "beta.jar", "gamma.jar"}},
      {"ThirdCutShort",
       [](InstallTest& t) {
         t.fake.Truncate("/files/gamma.jar", 4);
         return t.fake.AddFile("gamma.jar", "new gamma");
       },
       ::testing::Not(IsEmpty()),
       {"alpha.jar", "beta.jar", "gamma.jar", "gamma.jar", "gamma.jar"}},
      {"ServerErrorInTheMiddle",
       [](InstallTest& t) {
         t.fake.Override("/files/beta.jar", 500, "");
         return t.fake.AddFile("gamma.jar", "new gamma");
       },
       "download failed: 500 Internal Server Error",
       {"alpha.jar"}},
      // Omega fails first, but Beta comes first in the plan: its error is
      // the run's, as one download after another would have found.
      {"TheFirstFailureInPlanOrderIsReported",
       [](InstallTest& t) {
         t.fake.Override("/files/beta.jar", 404, "");
         t.fake.Delay("/files/beta.jar", 300ms);
         t.fake.Override("/files/omega.jar", 500, "");
         return t.fake.AddFile("gamma.jar", "new gamma");
       },
       "download failed: 404 Not Found",
       {"alpha.jar"}},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadFaultTest, ::testing::ValuesIn(downloadFaults()), CaseName());

// Staging creates missing install directories; a run that fails takes the
// ones it created away again.
TEST_F(ApplyTest, AFailedRunLeavesNoNewDirectory) {
  addMod("A", "Alpha", "alpha.jar", "new alpha");
  FakeFile beta = fake.AddFile("beta.jar", "new beta");
  beta.sha512 = HexSHA512("other bytes");
  addProject({.id = "B", .slug = "slug-B", .title = "Beta"}, {{.id = "B1", .versionNumber = "1.0", .files = {beta}}});
  const TreeSnapshot before = snapshot();
  ASSERT_FALSE(std::filesystem::exists("mods"));

  const InstallRun failed = run({"A", "B"});
  ASSERT_FALSE(failed.result.has_value());
  EXPECT_EQ(fake.RequestsTo("/files/alpha.jar").size(), 1u);
  EXPECT_EQ(snapshot(), before);
}

// Alpha, Beta and Gamma go to three directories, so that a fault can aim at
// one staged file: while Gamma downloads, Beta's staged file, once there,
// disappears and its commit fails.
TEST_F(ApplyTest, CommitFailureAtTheSecondFileUndoesTheFirstAndKeepsTheRest) {
  testing::FakeHttpServer files;
  // One request per connection: a connection the download client keeps
  // would hold up the server's end for its keep-alive time.
  files.Server().set_keep_alive_max_count(1);
  files.Server().Get("/gamma.zip", [this](const httplib::Request&, httplib::Response& res) {
    // Beta downloads beside Gamma: its file may not be there yet.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (bool removed = false; !removed && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(5ms)) {
      for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path() / "resourcepacks")) {
        if (entry.path().filename().string().starts_with(".lumvex-download-")) removed = fs::remove(entry.path());
      }
    }
    res.set_content("new gamma", "application/octet-stream");
  });
  addMod("A", "Alpha", "alpha.jar", "new alpha");
  addProject({.id = "B", .slug = "slug-B", .title = "Beta", .projectType = "resourcepack"},
             {{.id = "B1",
               .versionNumber = "1.0",
               .loaders = {"minecraft"},
               .files = {fake.AddFile("beta.zip", "new beta")}}});
  addProject({.id = "C", .slug = "slug-C", .title = "Gamma", .projectType = "shader"},
             {{.id = "C1",
               .versionNumber = "1.0",
               .loaders = {"iris"},
               .files = {ServedFile(files, "gamma.zip", "new gamma")}}});
  WriteFile("mods/alpha.jar", "old alpha");
  WriteFile("resourcepacks/beta.zip", "old beta");
  fs::create_directories("shaderpacks");
  WriteFile("lumvex.lock", std::string(kStaleLock));
  const TreeSnapshot before = snapshot();

  const InstallRun failed = run({"A", "B", "C"});
  ASSERT_FALSE(failed.result.has_value());
#ifndef _WIN32  // Windows flushes file by file, and finds the file gone there
  EXPECT_THAT(failed.result.error().Message(), StartsWith("install resourcepacks/beta.zip: rename "));
#endif
  EXPECT_TRUE(failed.result.error().Is(std::errc::no_such_file_or_directory));
  EXPECT_EQ(files.Requests().size(), 1u);
  EXPECT_EQ(snapshot(), before);
  EXPECT_THAT(leftovers(), IsEmpty());
}

// While the plan waits for confirmation, one project file is replaced by a
// directory: the run finds it changed before it replaces the project files,
// and puts the installed files back.
struct SaveFault {
  std::string name;
  std::string blocked;
};

class SaveFaultTest : public InstallTest, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(SaveFaultTest, RollsBackAndRestoresTheManifest) {
  writeManifest("mine = { path = \"mods/mine.jar\" }\n");
  addMod("A", "Alpha", "alpha.jar", "new alpha");
  WriteFile("mods/alpha.jar", "old alpha");
  WriteFile("lumvex.lock", std::string(kStaleLock));
  const std::string blocked = GetParam().blocked;
  TreeSnapshot expected = snapshot();
  expected[blocked] = "<dir>";
  expected[blocked + "/inside"] = "<dir>";

  const InstallRun failed = run({"A"}, "y\n", [&blocked] {
    fs::remove(blocked);
    fs::create_directories(fs::path(blocked) / "inside");
  });
  ASSERT_FALSE(failed.result.has_value());
  EXPECT_EQ(failed.result.error().Message(),
            blocked + " changed while lumvex ran; nothing was changed, run the command again");
  EXPECT_EQ(snapshot(), expected);
  EXPECT_THAT(leftovers(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFaultTest,
                         ::testing::Values(SaveFault{"Manifest", "lumvex.toml"}, SaveFault{"Lock", "lumvex.lock"}),
                         CaseName());

}  // namespace
}  // namespace lumvex::install
