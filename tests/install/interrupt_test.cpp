#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "support/child_process.h"
#include "support/fake_mods.h"
#include "support/install_fixture.h"

namespace lumvex::install {
namespace {

using namespace std::chrono_literals;
using ::testing::EndsWith;
using testing::FakeFile;
using ::testing::IsEmpty;
using testing::LumvexProcess;
using testing::WaitUntil;
using testing::WriteFile;

constexpr std::size_t kSlowChunk = 4096;

// The binary installs Alpha, which downloads at once, and Slow and Tardy,
// whose files trickle in for about a minute each, over an old Alpha and a
// lock it must keep.
class FixedPortInterrupt : public ::testing::Test {
 protected:
  FixedPortInterrupt() : api(testing::kBuildApiPort), slowBytes(1 << 20, 's') {
    files.Server().Get(R"(/(slow|tardy)\.jar)", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(slowBytes.size(), "application/java-archive",
                               [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (closing) return false;
                                 const std::size_t n = std::min(kSlowChunk, slowBytes.size() - offset);
                                 if (!sink.write(slowBytes.data() + offset, n)) return false;
                                 if (!hurry) std::this_thread::sleep_for(250ms);
                                 return true;
                               });
    });
    testing::AddMod(api, "A", "Alpha", api.AddFile("alpha.jar", "new alpha"));
    testing::AddMod(api, "S", "Slow", ServedFile(files, "slow.jar", slowBytes));
    testing::AddMod(api, "T", "Tardy", ServedFile(files, "tardy.jar", slowBytes));
    WriteFile(dir.Path() / "lumvex.toml", std::string(kManifestHead));
    // The old Alpha came from lumvex: the lock holds it.
    WriteFile(dir.Path() / "lumvex.lock", std::string(kStaleLock) +
                                              "\n[[package]]\nname = 'Old Alpha'\nsource = 'modrinth'\n"
                                              "project_id = 'OA'\nversion_id = 'OA1'\nversion = '0.9'\ntype = 'mod'\n"
                                              "path = 'mods/alpha.jar'\nsize = 9\nsha512 = '" +
                                              HexSHA512("old alpha") + "'\ndirect = true\n");
    WriteFile(dir.Path() / "mods/alpha.jar", "old alpha");
  }
  ~FixedPortInterrupt() override { closing = true; }

  testing::TempDir dir;
  testing::FakeModrinth api;
  std::atomic<bool> closing{false};  // outlives the file server's handlers
  std::atomic<bool> hurry{false};    // Slow's file then comes at full speed
  std::string slowBytes;
  testing::FakeHttpServer files;
};

class FixedPortSignal : public FixedPortInterrupt, public ::testing::WithParamInterface<int> {};

TEST_P(FixedPortSignal, DuringDownloadsRollsBackAndFails) {
  const TreeSnapshot before = SnapshotTree(dir.Path());
  LumvexProcess lumvex({"add", "A", "S", "T"}, dir.Path(), "y\n");
  // Alpha is staged, and the downloads of Slow and Tardy run side by side.
  ASSERT_TRUE(WaitUntil([&] { return TemporaryLeftovers(dir.Path()).size() == 3; }, 30s)) << lumvex.Out();

  lumvex.Signal(GetParam());
  const testing::ProcessResult result = lumvex.Wait(30s);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_THAT(result.out, EndsWith("\nUnexpected error: interrupted\n"));
  EXPECT_EQ(SnapshotTree(dir.Path()), before);
  EXPECT_THAT(TemporaryLeftovers(dir.Path()), IsEmpty());
}

// SIGHUP: the terminal or SSH session closed under the run.
INSTANTIATE_TEST_SUITE_P(FixedPort, FixedPortSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& instance) {
                           return std::string(sigabbrev_np(instance.param));
                         });

// A pager that quits (`lumvex add ... | head`) closes standard output under
// a download: the run stops and undoes itself instead of going on unseen.
TEST_F(FixedPortInterrupt, ClosedOutputDuringADownloadRollsBack) {
  const TreeSnapshot before = SnapshotTree(dir.Path());
  LumvexProcess lumvex({"add", "A", "S"}, dir.Path(), "y\n", /*outputToPipe=*/true);
  ASSERT_TRUE(WaitUntil([&] { return TemporaryLeftovers(dir.Path()).size() == 2; }, 30s));

  lumvex.CloseOutput();
  // Output that is no terminal gets one progress line per file, when it is
  // whole: the closed output shows at Slow's line.
  hurry = true;
  const testing::ProcessResult result = lumvex.Wait(30s);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(SnapshotTree(dir.Path()), before);
  EXPECT_THAT(TemporaryLeftovers(dir.Path()), IsEmpty());
}

// Two commands in one project: the second ends at once, before it asks
// anything; the first completes; nothing of either is lost.
TEST_F(FixedPortInterrupt, ASecondRunInTheSameProjectEndsAtOnce) {
  LumvexProcess first({"add", "A"}, dir.Path(), "");
  ASSERT_TRUE(WaitUntil([&] { return first.Out().ends_with("Proceed? [Y/n] "); }, 30s)) << first.Out();
  const TreeSnapshot waiting = SnapshotTree(dir.Path());

  const testing::ProcessResult second = testing::RunLumvex({"add", "S"}, dir.Path(), "y\n");
  EXPECT_EQ(second.exitCode, 2);
  EXPECT_EQ(second.out,
            "Unexpected error: another lumvex command is changing this project directory; run this one when it has "
            "ended\n");
  EXPECT_EQ(SnapshotTree(dir.Path()), waiting);

  first.Send("y\n");
  const testing::ProcessResult done = first.Wait(30s);
  EXPECT_EQ(done.exitCode, 0) << done.out;
  EXPECT_EQ(testing::ReadFile(dir.Path() / "mods/alpha.jar"), "new alpha");
  EXPECT_THAT(testing::ReadFile(dir.Path() / "lumvex.toml"), ::testing::HasSubstr("slug-A = \"*\""));
  EXPECT_THAT(TemporaryLeftovers(dir.Path()), IsEmpty());
}

// Before the plan is confirmed nothing needs undoing: Ctrl-C ends the
// program at once, as anywhere else.
TEST_F(FixedPortInterrupt, AtTheQuestionEndsTheProgramAtOnce) {
  const TreeSnapshot before = SnapshotTree(dir.Path());
  LumvexProcess lumvex({"add", "A", "S"}, dir.Path(), "");
  ASSERT_TRUE(WaitUntil([&] { return lumvex.Out().ends_with("Proceed? [Y/n] "); }, 30s)) << lumvex.Out();

  lumvex.Signal(SIGINT);
  EXPECT_EQ(lumvex.Wait(30s).exitCode, 128 + SIGINT);
  EXPECT_EQ(SnapshotTree(dir.Path()), before);
  EXPECT_THAT(files.Requests(), IsEmpty());
}

}  // namespace
}  // namespace lumvex::install
