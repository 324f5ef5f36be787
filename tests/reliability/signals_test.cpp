// The built binary killed, interrupted or failing at chosen moments of an
// install. A killed run may leave its work half done, but never loses a
// file of the user's: everything replaced or removed is in place or under a
// backup name, and the next command that takes the project (here a declined
// `add`) finishes the run, back to the state before it or forward to the
// complete install. SIGINT leaves either state and nothing between.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "project/lock.h"
#include "support/child_process.h"
#include "support/fake_mods.h"
#include "support/install_fixture.h"
#include "support/killed_run.h"

namespace lumvex::install {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::IsEmpty;

constexpr std::size_t kFileBytes = 96 * 1024;
// Fixed, so a failure can be replayed; the moments still vary with the machine.
constexpr std::uint32_t kSeed = 1017;
// The transaction's own calls are counted and failed: the download cache,
// outside it, would add calls of its own.
const std::vector<std::string> kCommand = {"add", "--no-cache", "A", "B", "C"};
constexpr std::string_view kRolledBack = "Rolled back an interrupted lumvex run; the project is as it was before it.\n";
constexpr std::string_view kCompleted = "Completed an interrupted lumvex run.\n";
constexpr const char* kStrace = "/usr/bin/strace";

enum class State { Before, Installed, Partial };

const char* stateName(State state) {
  switch (state) {
    case State::Before:
      return "as before";
    case State::Installed:
      return "fully installed";
    case State::Partial:
      return "partial";
  }
  return "";
}

// How the command after a killed run found the project.
enum class Recovery { None, Backward, Forward };

Recovery recoveryIn(const std::string& out) {
  if (out.starts_with(kRolledBack)) return Recovery::Backward;
  if (out.starts_with(kCompleted)) return Recovery::Forward;
  return Recovery::None;
}

// Alpha replaces the user's mods/alpha.jar; Beta and Gamma are new; the
// previous lock's Old goes, its file with it.
class KilledRunTest : public ::testing::Test {
 protected:
  KilledRunTest() : api(testing::kBuildApiPort) {
    addMod("A", "Alpha", "alpha.jar", std::string(kFileBytes, 'a'));
    addMod("B", "Beta", "beta.jar", std::string(kFileBytes, 'b'));
    addMod("C", "Gamma", "gamma.jar", std::string(kFileBytes, 'c'));
    const project::Lock previous{.Version = 1,
                                 .Packages = {{.Name = "Old",
                                               .Source = project::Source::Modrinth,
                                               .ProjectID = "O",
                                               .Version = "1",
                                               .Type = "mod",
                                               .Path = "mods/old.jar",
                                               .Size = static_cast<std::int64_t>(kOldFile.size()),
                                               .SHA512 = HexSHA512(kOldFile),
                                               .Direct = true},
                                              // The Alpha this run replaces came from lumvex too.
                                              {.Name = "Old Alpha",
                                               .Source = project::Source::Modrinth,
                                               .ProjectID = "OA",
                                               .Version = "0.9",
                                               .Type = "mod",
                                               .Path = "mods/alpha.jar",
                                               .Size = static_cast<std::int64_t>(kOldAlpha.size()),
                                               .SHA512 = HexSHA512(kOldAlpha),
                                               .Direct = true}}};
    previousLock = project::EncodeLock(previous).value();
  }

  void addMod(const std::string& id, const std::string& title, const std::string& name, const std::string& bytes) {
    testing::AddMod(api, id, title, api.AddFile(name, bytes));
    installedFiles["mods/" + name] = bytes;
  }

  // A fresh project with the user's old Alpha and a lock to be replaced.
  fs::path newProject(const std::string& name) {
    const fs::path project = root.Path() / name;
    testing::WriteFile(project / "lumvex.toml", std::string(kManifestHead));
    testing::WriteFile(project / "lumvex.lock", previousLock);
    testing::WriteFile(project / "mods/alpha.jar", kOldAlpha);
    testing::WriteFile(project / "mods/old.jar", kOldFile);
    return project;
  }

  // Every file in place, the old one gone, both project files naming the
  // three projects.
  // Also polled while a run moves files, so a file may go between any two
  // looks at it.
  bool isInstalled(const fs::path& project) const {
    for (const auto& [path, bytes] : installedFiles) {
      if (readIfPresent(project / path) != bytes) return false;
    }
    if (fs::exists(project / "mods/old.jar")) return false;
    const std::string manifest = testing::ReadFile(project / "lumvex.toml");
    const std::string lock = testing::ReadFile(project / "lumvex.lock");
    for (const char* id : {"A", "B", "C"}) {
      if (manifest.find(fmt::format("slug-{} = \"*\"", id)) == std::string::npos) return false;
      if (lock.find(fmt::format("project_id = '{}'", id)) == std::string::npos) return false;
    }
    return true;
  }

  static std::optional<std::string> readIfPresent(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

  State stateOf(const fs::path& project, const TreeSnapshot& before) const {
    if (SnapshotTree(project) == before) return State::Before;
    if (isInstalled(project) && TemporaryLeftovers(project).empty()) return State::Installed;
    return State::Partial;
  }

  // Unless the run went through, every byte the user had is somewhere: each
  // replaced or removed file and each project file, in place or under a
  // backup name.
  bool nothingLost(const fs::path& project) const {
    if (isInstalled(project)) return true;
    std::set<std::string> contents;
    for (const std::string& name : testing::ListTree(project)) {
      if (fs::is_regular_file(fs::symlink_status(project / name))) contents.insert(testing::ReadFile(project / name));
    }
    return contents.contains(kOldAlpha) && contents.contains(kOldFile) &&
           contents.contains(std::string(kManifestHead)) && contents.contains(previousLock);
  }

  // Whatever a killed run left at a target is whole: the file that was
  // there, or the complete new one with its digest, never a part.
  bool targetsWhole(const fs::path& project) const {
    for (const auto& [path, bytes] : installedFiles) {
      if (!fs::exists(project / path)) continue;
      const std::string content = testing::ReadFile(project / path);
      if (HexSHA512(content) != HexSHA512(bytes) && content != kOldAlpha) return false;
    }
    return true;
  }

  // What a partial state holds: the kinds of temporary files left, and
  // which project files changed.
  static std::string describe(const fs::path& project, const TreeSnapshot& before) {
    std::set<std::string> kinds;
    for (const std::string& name : TemporaryLeftovers(project)) {
      const std::string file = fs::path(name).filename().string();
      kinds.insert(file.substr(0, file.find('-', std::string_view(".lumvex-").size())));
    }
    const TreeSnapshot now = SnapshotTree(project);
    std::string text;
    for (const std::string& kind : kinds) text += kind + "* left, ";
    for (const char* file : {"lumvex.toml", "lumvex.lock", "mods/alpha.jar"}) {
      text += fmt::format("{} {}, ", file,
                          now.contains(file) ? (now.at(file) == before.at(file) ? "old" : "new") : "missing");
    }
    return text.substr(0, text.size() - 2);
  }

  // Runs the command, confirmed, under strace, which makes the given system
  // calls fail or kills the run as `fault` says; its trace goes to `log`.
  static testing::ProcessResult runWithFault(const fs::path& project, const std::string& calls,
                                             const std::string& fault, const fs::path& log) {
    // LeakSanitizer cannot work under a tracer; the test build would fail at exit.
    return testing::RunLumvex(kCommand, project, "y\n",
                              {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", kStrace, "-f", "-qq", "-o", log.string(),
                               "-e", "trace=" + calls, "-e", fmt::format("inject={}:{}", calls, fault)});
  }

  // Runs a command that takes the project and changes nothing itself: any
  // recovery is all that happens. Returns how it recovered.
  Recovery settle(const fs::path& project) {
    const testing::ProcessResult declined = testing::RunLumvex(kCommand, project, "n\n");
    EXPECT_EQ(declined.exitCode, 0) << declined.out << declined.err;
    EXPECT_TRUE(declined.out.ends_with("Canceled by user\n")) << declined.out;
    return recoveryIn(declined.out);
  }

  // How long a confirmed plan takes to apply here, from the answer until
  // the install is complete: downloads, moves, saves and the deletion of the
  // backups. The signals fall within it.
  std::chrono::microseconds timeOneRun() {
    const fs::path project = newProject("timing");
    return testing::TimeConfirmedRun(kCommand, project,
                                     [&] { return isInstalled(project) && TemporaryLeftovers(project).empty(); });
  }

  const std::string kOldAlpha = "the user's old alpha";
  const std::string kOldFile = "a file lumvex installed once";
  std::string previousLock;
  testing::FakeModrinth api;
  testing::TempDir root;
  std::map<std::string, std::string> installedFiles;
  std::mt19937 random{kSeed};
};

TEST_F(KilledRunTest, SigkillLoopLosesNothingAndTheNextRunRecovers) {
  constexpr int kRounds = 50;
  const auto window = timeOneRun();
  std::map<State, int> counts;
  std::map<Recovery, int> recoveries;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path project = newProject("kill-" + std::to_string(round));
    const TreeSnapshot before = SnapshotTree(project);
    testing::SignalConfirmedRun(kCommand, project, SIGKILL, window, random);

    const State state = stateOf(project, before);
    ++counts[state];
    if (state == State::Partial) std::cout << "  partial: " << describe(project, before) << "\n";
    EXPECT_TRUE(nothingLost(project)) << describe(project, before);
    EXPECT_TRUE(targetsWhole(project)) << describe(project, before);

    const Recovery recovery = settle(project);
    ++recoveries[recovery];
    const State recovered = stateOf(project, before);
    EXPECT_NE(recovered, State::Partial) << "after recovery: " << describe(project, before);
    EXPECT_THAT(TemporaryLeftovers(project), IsEmpty());

    const testing::ProcessResult again = testing::RunLumvex(kCommand, project, "y\n");
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_TRUE(isInstalled(project));
  }
  std::cout << fmt::format(
      "SIGKILL in a {} ms window, {} rounds: {} {}, {} {}, {} {}; the next command recovered {} backward and {} "
      "forward, {} needed nothing\n",
      window.count() / 1000, kRounds, counts[State::Before], stateName(State::Before), counts[State::Installed],
      stateName(State::Installed), counts[State::Partial], stateName(State::Partial), recoveries[Recovery::Backward],
      recoveries[Recovery::Forward], recoveries[Recovery::None]);
}

// An import killed at a random moment, into a folder of its own: the next
// import there removes what the killed one left and makes the whole project
// (or, when the killed one had finished, refuses to replace it). No round
// leaves a temporary file or a project without all its files.
TEST_F(KilledRunTest, SigkillLoopOfImportLeavesNoFileAfterTheNextImport) {
  constexpr int kRounds = 200;
  const fs::path source = newProject("source");
  testing::WriteFile(source / "lumvex.toml", std::string(kManifestHead) + "platform_version = '0.16.9'\n");
  ASSERT_EQ(testing::RunLumvex({"add", "A", "B", "C", "-y"}, source).exitCode, 0);
  const testing::ProcessResult exported = testing::RunLumvex({"export", "-o", "../pack.mrpack"}, source);
  ASSERT_EQ(exported.exitCode, 0) << exported.out;
  const auto importInto = [](const std::string& dir) {
    return std::vector<std::string>{"import", "pack.mrpack", "--dir", dir};
  };
  const auto imported = [&](const fs::path& dir) {
    if (!fs::exists(dir / "lumvex.toml") || !fs::exists(dir / "lumvex.lock")) return false;
    for (const auto& [path, bytes] : installedFiles) {
      if (readIfPresent(dir / path) != bytes) return false;
    }
    return TemporaryLeftovers(dir).empty();
  };
  // Regular files of the folder, the install record's aside.
  const auto files = [](const fs::path& dir) {
    std::vector<std::string> found;
    if (!fs::exists(dir)) return found;
    for (const std::string& name : testing::ListTree(dir)) {
      if (!name.starts_with(".lumvex/") && fs::is_regular_file(fs::symlink_status(dir / name))) found.push_back(name);
    }
    return found;
  };

  const auto window =
      testing::TimeConfirmedRun(importInto("timing"), root.Path(), [&] { return imported(root.Path() / "timing"); });

  std::map<State, int> counts;
  int leavingAFile = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string name = "copy-" + std::to_string(round);
    const fs::path copy = root.Path() / name;
    testing::SignalConfirmedRun(importInto(name), root.Path(), SIGKILL, window, random);
    const State state = imported(copy) ? State::Installed : files(copy).empty() ? State::Before : State::Partial;
    ++counts[state];

    std::vector<std::string> next = importInto(name);
    next.push_back("-y");
    const testing::ProcessResult again = testing::RunLumvex(next, root.Path());
    // A killed run that had moved everything in is completed, and there
    // is a project now, which an import does not replace.
    if (again.exitCode != 0) {
      EXPECT_THAT(again.out, ::testing::EndsWith(" already exists; import creates a new project\n"));
    }
    const bool whole = imported(copy);
    EXPECT_TRUE(whole) << testing::ListTree(copy).size() << " entries";
    if (!whole || !TemporaryLeftovers(copy).empty()) ++leavingAFile;
  }
  std::cout << fmt::format(
      "import killed by SIGKILL in a {} ms window, {} rounds: {} left nothing, {} imported, {} partial; after the "
      "next import {} rounds left a file\n",
      window.count() / 1000, kRounds, counts[State::Before], counts[State::Installed], counts[State::Partial],
      leavingAFile);
  EXPECT_EQ(leavingAFile, 0);
}

TEST_F(KilledRunTest, InterruptedInstallIsBeforeOrComplete) {
  constexpr int kRounds = 20;
  const auto window = timeOneRun();
  std::map<State, int> counts;
  std::map<int, int> exitCodes;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path project = newProject("interrupt-" + std::to_string(round));
    const TreeSnapshot before = SnapshotTree(project);
    const testing::ProcessResult result = testing::SignalConfirmedRun(kCommand, project, SIGINT, window, random);

    const State state = stateOf(project, before);
    ++counts[state];
    EXPECT_NE(state, State::Partial) << "exit code " << result.exitCode << "\n" << result.out;
    EXPECT_THAT(TemporaryLeftovers(project), IsEmpty());
    // 0: the signal came too late to stop it; 2: rolled back; 130: ended by
    // the signal outside the install step, before it began or once it was done.
    EXPECT_THAT(result.exitCode, ::testing::AnyOf(0, 2, 128 + SIGINT));
    if (result.exitCode == 0) {
      EXPECT_EQ(state, State::Installed);
    }
    if (result.exitCode == 2) {
      EXPECT_EQ(state, State::Before);
      EXPECT_THAT(result.out, ::testing::EndsWith("Unexpected error: interrupted\n"));
    }
    ++exitCodes[result.exitCode];
  }
  std::cout << fmt::format(
      "SIGINT in a {} ms window, {} rounds: {} {}, {} {}, {} {}; exit codes 0: {}, 2: {}, 130: {}\n",
      window.count() / 1000, kRounds, counts[State::Before], stateName(State::Before), counts[State::Installed],
      stateName(State::Installed), counts[State::Partial], stateName(State::Partial), exitCodes[0], exitCodes[2],
      exitCodes[128 + SIGINT]);
}

// Every rename and every removal of a run in turn, through strace's fault
// injection: made to fail, the run undoes itself at once; killed there,
// the next command finishes it. The renames are the journal's, the moves
// aside, the moves in, the install record's two files and the two project
// files; the removals delete the backups and the journal.
TEST_F(KilledRunTest, EachRenameAndRemovalFailingOrKilled) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << kStrace << " is missing (scripts/setup installs it)";
  struct Fault {
    std::string calls;
    std::string action;
  };
  const std::vector<Fault> faults{{"rename,renameat,renameat2", "error=EIO"},
                                  {"rename,renameat,renameat2", "signal=SIGKILL"},
                                  {"unlink,unlinkat", "error=EIO"},
                                  {"unlink,unlinkat", "signal=SIGKILL"}};
  for (const Fault& fault : faults) {
    int steps = 0;
    std::map<Recovery, int> recoveries;
    for (int step = 1;; ++step) {
      SCOPED_TRACE(fmt::format("{} {} at call {}", fault.calls, fault.action, step));
      const fs::path project = newProject(fmt::format("step-{}-{}-{}", fault.calls.substr(0, 6), fault.action, step));
      const TreeSnapshot before = SnapshotTree(project);
      const fs::path log = root.Path() / "strace.log";
      const testing::ProcessResult run =
          runWithFault(project, fault.calls, fmt::format("{}:when={}", fault.action, step), log);
      // A killed run cannot log its last call; the kill shows in the status.
      const bool kills = fault.action.starts_with("signal");
      const bool injected =
          kills ? run.exitCode == 128 + SIGKILL : testing::ReadFile(log).find("INJECTED") != std::string::npos;
      if (!injected) {
        EXPECT_EQ(run.exitCode, 0) << run.out;
        break;
      }
      ++steps;
      const bool failedRename = fault.action == "error=EIO" && fault.calls.starts_with("rename");
      if (failedRename) {
        EXPECT_EQ(run.exitCode, 2) << run.out;
        EXPECT_EQ(SnapshotTree(project), before) << describe(project, before);
      }
      EXPECT_TRUE(nothingLost(project)) << describe(project, before);
      EXPECT_TRUE(targetsWhole(project)) << describe(project, before);
      ++recoveries[settle(project)];
      const State state = stateOf(project, before);
      EXPECT_NE(state, State::Partial) << describe(project, before);
      // A backup that cannot be deleted is deleted by the next command.
      if (fault.calls.starts_with("unlink")) {
        EXPECT_EQ(state, State::Installed);
      }
    }
    std::cout << fmt::format("{} {}: {} calls; the next command recovered {} backward and {} forward\n", fault.calls,
                             fault.action, steps, recoveries[Recovery::Backward], recoveries[Recovery::Forward]);
    EXPECT_GE(steps, fault.calls.starts_with("rename") ? 10 : 5);
  }
}

// The lock cannot be replaced and the manifest cannot be put back either:
// the error names both, one line names the backup holding the manifest's
// bytes, and that backup is kept.
TEST_F(KilledRunTest, ALockThatCannotBeSavedAndAManifestThatCannotBeRestored) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << kStrace << " is missing (scripts/setup installs it)";
  const fs::path project = newProject("double-failure");
  // Renames: the journal, alpha aside and in, beta, gamma, old aside, the
  // install record's ignore file and the record, the manifest, then the lock
  // (10) and, undoing, the manifest's restore (11).
  const testing::ProcessResult run =
      runWithFault(project, "rename,renameat,renameat2", "error=EIO:when=10..11", "/dev/null");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(run.out, ::testing::MatchesRegex(
                           "(.|\n)*Could not restore \\./lumvex\\.toml: rename \\./\\.lumvex-backup-[a-z0-9]+ to "
                           "\\./lumvex\\.toml: Input/output error\\. Its previous content is kept in "
                           "\\./\\.lumvex-backup-[a-z0-9]+\\.\n"
                           "Unexpected error: save lock: rename (.|\n)*: Input/output error; restore manifest: rename "
                           "(.|\n)*: Input/output error\n"));
  std::vector<std::string> backups;
  for (const std::string& name : TemporaryLeftovers(project)) {
    if (name.starts_with(".lumvex-backup-")) backups.push_back(name);
  }
  ASSERT_EQ(backups.size(), 1u) << run.out;
  EXPECT_EQ(testing::ReadFile(project / backups[0]), kManifestHead);
  EXPECT_EQ(testing::ReadFile(project / "mods/alpha.jar"), kOldAlpha);
  EXPECT_EQ(testing::ReadFile(project / "lumvex.lock"), previousLock);
}

}  // namespace
}  // namespace lumvex::install
