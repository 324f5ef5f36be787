/*
 * Drives whole install runs against a fake project service and checks what is decided before the
 * first download: which projects and versions are picked, what the plan prints, and which files
 * are reused. A test registers projects and files with the fake, lays out mods, manifest and lock
 * on disk, then calls run() with project IDs and reads back the printed text, the requests made
 * and the resulting tree. The setup has to be complete before run(), and a snapshot meant to prove
 * that nothing changed has to follow the last setup write. The failure cases at the end share one
 * test body and differ in how they prepare the project.
 */
#include "install/change_project.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "project/lock.h"
#include "support/install_fixture.h"

namespace lumvex::install {
namespace {

namespace fs = std::filesystem;
using testing::FakeFile;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ReadFile;
using ::testing::StartsWith;
using testing::WriteFile;

using AddPlanTest = InstallTest;

TEST_F(AddPlanTest, ShowsThePlanInTitleOrderAndADeclineChangesNothing) {
  // 1048576 bytes are exactly 1.00 MiB and 524288 are 0.50 MiB, so the size column can be compared
  // as fixed text.
  const std::string alphaBytes(1048576, 'a');
  const std::string betaBytes(524288, 'b');
  addProject({.id = "alpha", .slug = "alpha-mod", .title = "Alpha Mod"},
             {{.id = "AV", .versionNumber = "0.6.0", .files = {fake.AddFile("alpha-mod-0.6.0.jar", alphaBytes)}}});
  addProject({.id = "beta", .slug = "beta-library", .title = "Beta Library"},
             {{.id = "BV", .versionNumber = "0.100.1", .files = {fake.AddFile("beta-library.jar", betaBytes)}}});
  // The same bytes as the published file, already at its target path: this turns Beta into a
  // "reuse" and keeps its 0.50 MiB out of the download total.
  WriteFile("mods/beta-library.jar", betaBytes);
  WriteFile("lumvex.lock", std::string(kStaleLock));
  const TreeSnapshot before = snapshot();

  // Requested as Beta, then Alpha, so the Alpha-first listing below can only come from sorting by
  // title.
  const InstallRun declined = run({"beta", "alpha"}, "n\n");
  // Declining is an outcome and not an error: the result holds a value, and only the output tells
  // of the cancellation.
  ASSERT_TRUE(declined.result.has_value()) << declined.result.error().Message();
  EXPECT_EQ(declined.out,
            "Packages (2)\n"
            "  Alpha Mod        0.6.0       1.00 MiB  download\n"
            "  Beta Library     0.100.1     0.50 MiB  reuse\n"
            "Total download size: 1.00 MiB\n"
            "Proceed? [Y/n] Canceled by user\n");
  // The stale lock is part of the snapshot, so this also shows that planning does not rewrite the
  // lock before the answer.
  EXPECT_EQ(snapshot(), before);
  EXPECT_THAT(fileRequests(), ::testing::IsEmpty());
}

TEST_F(AddPlanTest, FilesAlreadyInPlaceAreReusedAndStillRecorded) {
  FakeFile alpha = fake.AddFile("alpha.jar", "alpha bytes");
  // Published in upper case: digests compare ignoring letter case.
  std::transform(alpha.sha512.begin(), alpha.sha512.end(), alpha.sha512.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  addProject({.id = "A", .slug = "slug-A", .title = "Alpha"},
             {{.id = "A1", .versionNumber = "1.0", .files = {alpha}, .dependencies = {Requires("B")}}});
  addMod("B", "Beta", "beta.jar", "beta bytes");
  // Both targets exist with matching content, the dependency's as well as the requested project's,
  // so the run has nothing to download and is left with the recording.
  WriteFile("mods/alpha.jar", "alpha bytes");
  WriteFile("mods/beta.jar", "beta bytes");
  WriteFile("lumvex.lock", std::string(kStaleLock));

  const InstallRun installed = run({"A"});
  ASSERT_TRUE(installed.result.has_value()) << installed.result.error().Message();
  // 11 and 10 bytes both round to 0.00 MiB. The output ends right after the question because
  // reused files print no progress lines.
  EXPECT_EQ(installed.out,
            "Packages (2)\n"
            "  Alpha     1.0     0.00 MiB  reuse\n"
            "  Beta      1.0     0.00 MiB  reuse\n"
            "Total download size: 0.00 MiB\n"
            "Proceed? [Y/n] ");
  EXPECT_THAT(fileRequests(), ::testing::IsEmpty());
  EXPECT_EQ(ReadFile("mods/alpha.jar"), "alpha bytes");
  // Beta was reused too but came in as a dependency, so it gets a lock entry and no manifest
  // entry.
  EXPECT_EQ(ReadFile("lumvex.toml"), std::string(kManifestHead) + "\n[dependencies]\nslug-A = \"*\"\n");

  const auto lock = project::LoadLock();
  ASSERT_TRUE(lock.has_value()) << lock.error().Message();
  ASSERT_EQ(lock->Packages.size(), 2u);
  EXPECT_EQ(lock->Packages[0].ProjectID, "A");
  // The lock keeps the digest in the letter case it was published in; ignoring case applies to the
  // comparison, not to what is stored.
  EXPECT_EQ(lock->Packages[0].SHA512, alpha.sha512);
  EXPECT_EQ(lock->Packages[1].ProjectID, "B");
  EXPECT_THAT(leftovers(), ::testing::IsEmpty());
}

TEST_F(AddPlanTest, TheSameIDTwiceIsResolvedAndListedOnce) {
  addMod("A", "Alpha", "alpha.jar", "alpha bytes");
  const InstallRun installed = run({"A", "A"});
  ASSERT_TRUE(installed.result.has_value()) << installed.result.error().Message();
  EXPECT_THAT(installed.out, StartsWith("Packages (1)\n  Alpha "));
  // Once to order the requested projects, once to resolve.
  EXPECT_EQ(fake.RequestsTo("/v2/project/A/version").size(), 2u);
  // A duplicate that survived into the plan would show up here as a second download of the same
  // file.
  EXPECT_EQ(fake.RequestsTo("/files/alpha.jar").size(), 1u);
  EXPECT_EQ(ReadFile("lumvex.toml"), std::string(kManifestHead) + "\n[dependencies]\nslug-A = \"*\"\n");
  EXPECT_THAT(leftovers(), ::testing::IsEmpty());
}

TEST_F(AddPlanTest, ManifestEntriesAreLookedUpByNameOrProjectIDAndNotRepeated) {
  // Four ways an entry can be written: keyed by project ID, local with a path, under a free name
  // with project_id, and keyed by slug. The text is reused in the expected manifest below, which
  // shows that existing entries stay as they were.
  const std::string dependencies =
      "A = \"*\"\n"
      "local-d = { path = \"mods/d-local.jar\" }\n"
      "other = { project_id = \"B\" }\n"
      "slug-C = \"*\"\n";
  writeManifest(dependencies);
  addMod("A", "Alpha", "a.jar", "a");
  addMod("B", "Beta", "b.jar", "b");
  addMod("C", "Gamma", "c.jar", "c");
  addMod("D", "Delta", "d.jar", "d", {Requires("E")});
  addMod("E", "Epsilon", "e.jar", "e");

  const InstallRun installed = run({"A", "B", "D"});
  ASSERT_TRUE(installed.result.has_value()) << installed.result.error().Message();
  // With a project_id present the key is only a label, so "other" must not be asked for as if it
  // were a slug.
  EXPECT_THAT(fake.RequestsTo("/v2/project/other"), ::testing::IsEmpty());
  EXPECT_EQ(fake.RequestsTo("/v2/project/slug-C").size(), 1u);
  // Named by ID, by project_id and by slug: no new entries; the local entry
  // does not count for D; E is only a dependency.
  EXPECT_EQ(ReadFile("lumvex.toml"),
            std::string(kManifestHead) + "\n[dependencies]\n" + dependencies + "slug-D = \"*\"\n");
  // Gamma was not requested, yet c.jar is installed: the manifest's remote dependencies are
  // planned along with the requested IDs. Epsilon's e.jar comes in through Delta.
  for (const char* file : {"mods/a.jar", "mods/b.jar", "mods/c.jar", "mods/d.jar", "mods/e.jar"}) {
    EXPECT_TRUE(fs::exists(file)) << file;
  }
  EXPECT_THAT(leftovers(), ::testing::IsEmpty());
}

struct RequiredVersionCase {
  std::string name;
  std::string manifestDependencies;
  std::vector<std::string> ids;
};

class RequiredVersionTest : public InstallTest, public ::testing::WithParamInterface<RequiredVersionCase> {};

// Alpha requires Beta at its second version; Beta's first version comes
// first in the service's order.
TEST_P(RequiredVersionTest, TheRequiredVersionIsInstalledWithoutConflict) {
  writeManifest(GetParam().manifestDependencies);
  // The second argument names a version ID, so only B2 satisfies Alpha; a bare Requires("B") would
  // leave the choice of version open.
  addMod("A", "Alpha", "alpha.jar", "alpha", {Requires("B", "B2")});
  addProject({.id = "B", .slug = "slug-B", .title = "Beta"},
             {{.id = "B1", .versionNumber = "1.0", .files = {fake.AddFile("beta-1.jar", "beta 1")}},
              {.id = "B2", .versionNumber = "2.0", .files = {fake.AddFile("beta-2.jar", "beta 2")}}});

  const InstallRun installed = run(GetParam().ids);
  ASSERT_TRUE(installed.result.has_value()) << installed.result.error().Message();
  const auto lock = project::LoadLock();
  ASSERT_TRUE(lock.has_value()) << lock.error().Message();
  ASSERT_EQ(lock->Packages.size(), 2u);
  // Index 1 is Beta because the packages are ordered with Alpha first, whatever the order of the
  // IDs in the request.
  const project::Package& beta = lock->Packages[1];
  EXPECT_EQ(beta.VersionID, "B2");
  EXPECT_EQ(beta.Path, "mods/beta-2.jar");
  // Beta is direct for a different reason in each case: the manifest names it in the first, the
  // command requests it in the second. Being Alpha's dependency as well must not clear the flag.
  EXPECT_TRUE(beta.Direct);
  EXPECT_FALSE(fs::exists("mods/beta-1.jar"));
  EXPECT_THAT(leftovers(), ::testing::IsEmpty());
}

// The first case checks that a pin by version number, "2.0", agrees with a requirement by version
// ID, B2. In the second, Beta comes before Alpha and has no version of its own, so settling on B1
// before Alpha's requirement is known would end in a conflict.
INSTANTIATE_TEST_SUITE_P(Cases, RequiredVersionTest,
                         ::testing::Values(RequiredVersionCase{"PinnedInTheManifest", "slug-B = \"2.0\"\n", {"A"}},
                                           RequiredVersionCase{"RequestedAfterItsDependent", "", {"B", "A"}}),
                         CaseName());

TEST_F(AddPlanTest, PublishedPathsAreInstalledByTheirLastElement) {
  FakeFile nested = fake.AddFile("c.jar", "nested");
  // Only the published name changes; the file was registered with the fake as c.jar. The install
  // path therefore has to be derived from this name.
  nested.filename = "a/b/c.jar";
  FakeFile climbing = fake.AddFile("evil.jar", "climbing");
  climbing.filename = "../../evil.jar";
  addProject({.id = "N", .slug = "slug-N", .title = "Nested"}, {{.id = "N1", .versionNumber = "1", .files = {nested}}});
  addProject({.id = "U", .slug = "slug-U", .title = "Upward"},
             {{.id = "U1", .versionNumber = "1", .files = {climbing}}});

  const InstallRun installed = run({"N", "U"});
  ASSERT_TRUE(installed.result.has_value()) << installed.result.error().Message();
  // The full listing also rules out stray directories: a/b from the nested name must not appear
  // under mods.
  EXPECT_EQ(testing::ListTree(dir.Path()),
            (std::vector<std::string>{".lumvex", ".lumvex/.gitignore", ".lumvex/installed.toml", "lumvex.lock",
                                      "lumvex.toml", "mods", "mods/c.jar", "mods/evil.jar"}));
  EXPECT_EQ(ReadFile("mods/evil.jar"), "climbing");
  // Followed literally from mods, "../../evil.jar" would land beside the project directory, which
  // is the place checked here.
  EXPECT_FALSE(fs::exists(dir.Path().parent_path() / "evil.jar"));
}

// Failures before the question: nothing is asked, downloaded or written.
struct PlanningFailure {
  std::string name;
  // Runs after the stale lock is written and before the snapshot, so whatever it puts on disk
  // counts as the state to preserve.
  std::function<void(InstallTest&)> prepare;
  std::vector<std::string> ids;
  ::testing::Matcher<std::string> message;
  // Left empty where the failure does not come from an HTTP answer; the status is then not
  // checked.
  std::optional<long long> httpStatus;
};

class PlanningFailureTest : public InstallTest, public ::testing::WithParamInterface<PlanningFailure> {};

TEST_P(PlanningFailureTest, FailsBeforeTheQuestionAndWritesNothing) {
  WriteFile("lumvex.lock", std::string(kStaleLock));
  GetParam().prepare(*this);
  const TreeSnapshot before = snapshot();

  const InstallRun failed = run(GetParam().ids);
  ASSERT_FALSE(failed.result.has_value());
  EXPECT_THAT(failed.result.error().Message(), GetParam().message);
  if (GetParam().httpStatus) {
    EXPECT_EQ(failed.result.error().HttpStatus(), GetParam().httpStatus);
  }
  EXPECT_THAT(failed.out, Not(HasSubstr("Proceed?")));
  EXPECT_THAT(fileRequests(), ::testing::IsEmpty());
  EXPECT_EQ(snapshot(), before);
}

// Leaves a socket at `path`: a file that cannot be opened for reading, not
// even by the superuser.
void bindSocketAt(const std::string& path) {
  // The fatal assertions used here return from the enclosing function, which GoogleTest allows
  // only in functions returning void.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, so that one byte of the zeroed sun_path remains after the copy as the
  // terminator.
  ASSERT_LT(path.size(), sizeof(address.sun_path));
  path.copy(address.sun_path, path.size());
  // Binding creates the file, and closing the descriptor does not remove it. The result is checked
  // only after the close, so a failed bind does not leak the descriptor.
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  ::close(fd);
  ASSERT_EQ(bound, 0);
}

// A project that resolves without trouble, for cases whose fault lies on disk or in the manifest.
void alphaAlone(InstallTest& t) { t.addMod("A", "Alpha", "alpha.jar", "alpha"); }

const PlanningFailure kPlanningFailures[] = {
    {"ModpackIsRefused",
     [](InstallTest& t) {
       t.addProject({.id = "A", .slug = "slug-A", .title = "Alpha Pack", .projectType = "modpack"},
                    {{.id = "A1", .versionNumber = "1.0", .files = {t.fake.AddFile("alpha.mrpack", "pack")}}});
     },
     {"A"},
     R"(unsupported Modrinth project type "modpack")"},
    {"NameAimingAtTheParentIsRefused",
     [](InstallTest& t) {
       FakeFile file = t.fake.AddFile("alpha.jar", "alpha");
       // The last element is "..", which names a directory; the message quotes the whole published
       // name, not just that element.
       file.filename = "mods/..";
       t.addProject({.id = "A", .slug = "slug-A", .title = "Alpha"},
                    {{.id = "A1", .versionNumber = "1.0", .files = {file}}});
     },
     {"A"},
     R"(unsafe file name "mods/.." for a project file)"},
    {"DirectoryAtTheTarget",
     [](InstallTest& t) {
       alphaAlone(t);
       fs::create_directories("mods/alpha.jar");
     },
     {"A"},
     StartsWith("inspect existing artifact mods/alpha.jar: ")},
    {"UnreadableFileAtTheTarget",
     [](InstallTest& t) {
       alphaAlone(t);
       // bind() does not create missing parent directories, so mods has to exist first.
       fs::create_directories("mods");
       bindSocketAt("mods/alpha.jar");
     },
     {"A"},
     StartsWith("inspect existing artifact mods/alpha.jar: ")},
    // Directory permissions do not stop the superuser the tests may run as;
    // a file where the install directory belongs blocks anyone.
    {"FileWhereTheInstallDirectoryBelongs",
     [](InstallTest& t) {
       alphaAlone(t);
       WriteFile("mods", "not a directory");
     },
     {"A"},
     StartsWith("inspect existing artifact mods/alpha.jar: ")},
    {"PinConflict",
     [](InstallTest& t) {
       // The pin selects B1 by its number while Alpha demands B2 by its ID. Both versions exist,
       // so the failure is the conflict and not a missing version.
       t.writeManifest("slug-B = \"1.0\"\n");
       t.addMod("A", "Alpha", "alpha.jar", "alpha", {Requires("B", "B2")});
       t.addProject({.id = "B", .slug = "slug-B", .title = "Beta"},
                    {{.id = "B1", .versionNumber = "1.0", .files = {t.fake.AddFile("beta-1.jar", "beta 1")}},
                     {.id = "B2", .versionNumber = "2.0", .files = {t.fake.AddFile("beta-2.jar", "beta 2")}}});
     },
     {"A"},
     R"(resolve dependency of "Alpha": conflicting requirements for "Beta": versions B1 (1.0) and B2 (2.0))"},
    {"UnknownManifestDependencyIsNamedByItsEntry",
     [](InstallTest& t) {
       // The service knows no project "ghost". The expected message names the key "other", which
       // is what the user finds in the manifest.
       t.writeManifest("other = { project_id = \"ghost\" }\n");
       alphaAlone(t);
     },
     {"A"},
     StartsWith(R"(resolve manifest dependency "other": )"),
     404},
    {"ServerErrorWhileResolving",
     [](InstallTest& t) {
       t.addMod("A", "Alpha", "alpha.jar", "alpha", {Requires("B")});
       t.addMod("B", "Beta", "beta.jar", "beta");
       // Beta itself is registered and only its version list answers 500, so the error arises
       // while following Alpha's dependency and must keep that status.
       t.fake.Override("/v2/project/B/version", 500, R"({"error":"internal_error","description":"boom"})");
     },
     {"A"},
     StartsWith(R"(resolve dependency of "Alpha": )"),
     500},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlanningFailureTest, ::testing::ValuesIn(kPlanningFailures), CaseName());

}  // namespace
}  // namespace lumvex::install
