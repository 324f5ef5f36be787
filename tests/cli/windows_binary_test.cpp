#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>

#include "built_binary.h"
#include "cli_fixture.h"
#include "journeys.h"
#include "support/binary_runner.h"
#include "support/child_process.h"
#include "support/fake_http_server.h"
#include "support/fresh_cache.h"
#include "support/http2_front.h"
#include "support/manifest_text.h"
#include "support/slow_mods.h"
#include "support/terminal_screen.h"

namespace lumvex::testing {
namespace {

// Runs command lines through lumvex.exe, the Windows build, under Wine: the
// same journeys as the Linux binary, with the same transcripts and files.
class WindowsBinary : public CommandRunner {
 public:
  FakeModrinth& Modrinth() override { return modrinth_; }
  CommandResult Run(const std::vector<std::string>& args, const std::string& input) override {
    std::vector<std::string> command{"wine", LUMVEX_WINDOWS_EXE};
    command.insert(command.end(), args.begin(), args.end());
    const ProcessResult result = RunProgram(command, std::filesystem::current_path(), input);
    return {result.out, result.err, result.exitCode};
  }
  std::string Shown(std::string path) const override {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }

 private:
  FakeModrinth modrinth_{LUMVEX_WINDOWS_API_PORT};
};

// A project made on one system installs on the other: the same files, and
// the manifest and lock unchanged.
void installElsewhere(CommandRunner& from, CommandRunner& to) {
  for (CommandRunner* runner : {&from, &to}) {
    AddCatalogue(runner->Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD});
  }
  ProjectDir first;
  WriteFile("lumvex.toml", kManifest);
  ExpectSuccess(from.Run({"add", "sodium", "skyhud", "--yes"}, ""));
  const auto added = Snapshot(first.Path());
  ASSERT_EQ(added.size(), 6u);

  TempDir second;
  CurrentDirGuard inSecond(second.Path());
  WriteFile("lumvex.toml", added.at("lumvex.toml"));
  WriteFile("lumvex.lock", added.at("lumvex.lock"));
  ExpectSuccess(to.Run({"install", "--yes"}, ""));
  EXPECT_EQ(Snapshot(second.Path()), added);
}

TEST(WindowsBinary, ALockWrittenOnWindowsInstallsOnLinux) {
  WindowsBinary windows;
  BuiltBinary linux;
  installElsewhere(windows, linux);
}

TEST(WindowsBinary, ALockWrittenOnLinuxInstallsOnWindows) {
  WindowsBinary windows;
  BuiltBinary linux;
  installElsewhere(linux, windows);
}

// A jar the running game holds open cannot be replaced: the run names the
// file, undoes itself and leaves the project as it was.
TEST(WindowsBinary, AJarTheGameHoldsOpenStopsTheRunAndChangesNothing) {
  WindowsBinary windows;
  AddCatalogue(windows.Modrinth(), {kSodium, kFabricAPI});
  ProjectDir dir;
  WriteFile("lumvex.toml", kManifest);
  ExpectSuccess(windows.Run({"add", "sodium", "--yes"}, ""));
  const std::string jar = "mods/" + FileName(kSodium);
  WriteFile(jar, "changed by hand");  // replaced only with --force, kept aside
  const auto before = Snapshot(dir.Path());

  LumvexProcess game({windows.Shown(jar)}, dir.Path(), "", false, {"wine", LUMVEX_WINDOWS_HOLD_FILE});
  if (!WaitUntil([&] { return game.Out().starts_with("held"); }, std::chrono::seconds(60))) {
    const ProcessResult ended = game.Wait(std::chrono::seconds(1));
    FAIL() << "hold_file.exe ended with " << ended.exitCode << ": " << ended.err;
  }
  const CommandResult held = windows.Run({"install", "--yes", "--force"}, "");
  EXPECT_EQ(held.exitCode, 2) << held.out;
  EXPECT_THAT(held.out, ::testing::HasSubstr(windows.Shown(jar)));
  EXPECT_THAT(held.out, ::testing::EndsWith("the file is open in another program (is the game running?)\n"));
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

struct AddOutcome {
  CommandResult result;
  std::map<std::string, std::string> project;
};

// An add of two mods and their two libraries, the files listed at `fileHost` (or the fake's own), on
// a machine that downloaded none of them yet.
AddOutcome addWithFilesAt(WindowsBinary& windows, const std::string& fileHost) {
  AddCatalogue(windows.Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD}, fileHost);
  const FreshCache machine;
  ProjectDir dir;
  WriteFile("lumvex.toml", kManifest);
  const CommandResult result = windows.Run({"add", "skyhud", "sodium", "--yes"}, "");
  return {result, Snapshot(dir.Path())};
}

// The live file host speaks HTTP/2 over TLS: every download of an add goes
// over it on one connection, and the add ends as it does over HTTP/1.1.
// Wine's Schannel does not check the server's certificate, so the front's
// own one is not made trusted here (Windows checks it against its store).
TEST(WindowsBinary, DownloadsOverHttp2ShareOneConnectionAndEndAsOverHttp11) {
  AddOutcome overHttp11;
  {
    WindowsBinary windows;
    overHttp11 = addWithFilesAt(windows, "");
    ExpectSuccess(overHttp11.result);
  }
  WindowsBinary windows;
  const Http2Front front(windows.Modrinth().Port());
  const AddOutcome overHttp2 = addWithFilesAt(windows, front.BaseURL());
  ExpectSuccess(overHttp2.result);
  EXPECT_EQ(StableProgress(overHttp2.result.out), StableProgress(overHttp11.result.out));
  EXPECT_EQ(overHttp2.project, overHttp11.project);

  const std::vector<Http2Front::Request> downloads = front.Requests();
  ASSERT_EQ(downloads.size(), 4u);
  for (const Http2Front::Request& download : downloads) {
    // libcurl offers HTTP/2 through Schannel from Windows 8.1 on: the Wine
    // prefix must say Windows 10 (scripts/test-windows makes it so).
    EXPECT_EQ(download.protocol, "h2") << download.path;
    EXPECT_EQ(download.clientPort, downloads.front().clientPort) << download.path;
  }
}

// On the console the running downloads are redrawn in place, as on Linux:
// each file's final line is on the screen once, with no rows left behind
// by the redraws (Wine's console keeps a cursor of its own, which an
// escape sequence that moves the terminal's would leave behind).
TEST(WindowsBinary, SideBySideDownloadsAreRedrawnInPlaceOnTheConsole) {
  using namespace std::chrono_literals;
  FakeModrinth modrinth(LUMVEX_WINDOWS_API_PORT);
  SlowMods mods(128 * 1024, 80ms);
  std::vector<std::string> args{"wine", LUMVEX_WINDOWS_EXE, "add", "--yes", "--no-cache"};
  std::ranges::copy(mods.Add(modrinth, "mod-", "abc"), std::back_inserter(args));
  ProjectDir dir;
  WriteFile("lumvex.toml", kManifest);
  const auto shown = RunProgramOnTerminal(args, dir.Path(), 80, "");
  ASSERT_EQ(shown.exitCode, 0) << shown.out;
  TerminalScreen screen(80);
  screen.Feed(shown.out);
  const std::vector<std::string> rows = screen.Rows();
  for (const char c : std::string("abc")) {
    const std::string name = std::string("mod-") + c + ".jar [";
    EXPECT_EQ(std::ranges::count_if(rows, [&](const std::string& row) { return row.find(name) != std::string::npos; }),
              1)
        << name << ":\n"
        << fmt::format("{}", fmt::join(rows, "\n"));
  }
}

// Answers are edited at the console and each question recalls its own:
// two presses of the up arrow at the platform, asked again, give its own
// earlier answer and not the Minecraft version before it. (The console
// draws a label's last blank as a cursor move: the cues end before it.)
TEST(WindowsBinary, EachQuestionRecallsItsOwnAnswers) {
  FakeModrinth modrinth(LUMVEX_WINDOWS_API_PORT);
  ProjectDir dir;
  constexpr std::string_view kUp = "\x1b[A";
  constexpr std::string_view kLeft = "\x1b[D";
  const auto shown = RunProgramTyping({"wine", LUMVEX_WINDOWS_EXE, "init"}, dir.Path(), 80,
                                      {{"Enter project name:", "My Pak" + std::string(kLeft) + "c\r"},
                                       {"Enter Minecraft version:", "1.21.1\r"},
                                       {"Select platform[1-10]:", "12\r"},
                                       {"Select platform[1-10]:", std::string(kUp) + std::string(kUp) + "\x7f\r"},
                                       {"Select project side", "c\r"},
                                       {"Continue?", "y\r"}});
  ASSERT_EQ(shown.exitCode, 0) << shown.out;
  EXPECT_EQ(ReadFile(dir.Path() / "lumvex.toml"),
            "version = 1\n\n[project]\nname = 'My Pack'\nminecraft = '1.21.1'\nplatform = 'vanilla'\n"
            "side = 'client'\n");
}

TEST(WindowsBinary, InitThenAddWithDependencies) {
  WindowsBinary runner;
  InitThenAddWithDependencies(runner);
}

TEST(WindowsBinary, SearchInteractivelyThenWithoutHits) {
  WindowsBinary runner;
  SearchInteractivelyThenWithoutHits(runner);
}

TEST(WindowsBinary, ScanPastAnUnknownFile) {
  WindowsBinary runner;
  ScanPastAnUnknownFile(runner);
}

TEST(WindowsBinary, DeclinedPlanAndFailedDownloadChangeNothing) {
  WindowsBinary runner;
  DeclinedPlanAndFailedDownloadChangeNothing(runner);
}

TEST(WindowsBinary, InstallOnAnotherMachineThenRepairAndPrune) {
  WindowsBinary runner;
  InstallOnAnotherMachineThenRepairAndPrune(runner);
}

TEST(WindowsBinary, OutdatedThenUpdateOneThenAll) {
  WindowsBinary runner;
  OutdatedThenUpdateOneThenAll(runner);
}

TEST(WindowsBinary, RemoveProjectsAndALocalEntry) {
  WindowsBinary runner;
  RemoveProjectsAndALocalEntry(runner);
}

TEST(WindowsBinary, SyncAfterHandEdit) {
  WindowsBinary runner;
  SyncAfterHandEdit(runner);
}

TEST(WindowsBinary, ASecondProjectAndAnImportTakeTheirFilesFromTheCache) {
  WindowsBinary runner;
  ASecondProjectAndAnImportTakeTheirFilesFromTheCache(runner);
}

TEST(WindowsBinary, OfflineRestoresFromTheCacheOrChangesNothing) {
  WindowsBinary runner;
  OfflineRestoresFromTheCacheOrChangesNothing(runner);
}

TEST(WindowsBinary, ADamagedEntryIsDownloadedAgainFromTheRecordedAddress) {
  WindowsBinary runner;
  ADamagedEntryIsDownloadedAgainFromTheRecordedAddress(runner);
}

// Ctrl+C during a download (Wine turns SIGINT into the console's Ctrl+C
// event): the run stops, undoes itself and says so, as on Linux.
TEST(WindowsBinary, CtrlCDuringADownloadRollsBack) {
  FakeModrinth modrinth(LUMVEX_WINDOWS_API_PORT);
  const FakeFile slow = modrinth.AddFile("slow.jar", std::string(1 << 20, 's'));
  modrinth.AddProject({.id = "S", .slug = "slow", .title = "Slow"});
  modrinth.AddVersion("S", {.id = "S1",
                            .versionNumber = "1.0",
                            .gameVersions = {"1.21.1"},
                            .loaders = {"fabric"},
                            .environment = "client_and_server",
                            .files = {slow}});
  modrinth.Delay("/files/slow.jar", std::chrono::seconds(60));
  TempDir dir;
  WriteFile(dir.Path() / "lumvex.toml", ManifestText({.name = "P", .platformVersion = "0.16.9", .side = "client"}));
  const auto before = ListTree(dir.Path());

  LumvexProcess lumvex({"add", "slow"}, dir.Path(), "y\n", false, {"wine", LUMVEX_WINDOWS_EXE});
  ASSERT_TRUE(WaitUntil([&] { return !modrinth.RequestsTo("/files/slow.jar").empty(); }, std::chrono::seconds(60)))
      << lumvex.Out();
  lumvex.Signal(SIGINT);
  const ProcessResult result = lumvex.Wait(std::chrono::seconds(60));
  EXPECT_EQ(result.exitCode, 2) << result.out;
  EXPECT_THAT(result.out, ::testing::EndsWith("Unexpected error: interrupted\n"));
  // The machine-local folder may keep the run lock's file after Wine's
  // Ctrl+C; it holds nothing of the project's.
  std::vector<std::string> after = ListTree(dir.Path());
  std::erase_if(after, [](const std::string& name) { return name.starts_with(".lumvex/") || name == ".lumvex"; });
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace lumvex::testing
