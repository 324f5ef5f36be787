// The built binary killed or interrupted at random moments of an install.
// SIGKILL may leave a run half done; the user's replaced file must then
// still be there or under a backup name, and running the command again must
// end in the full install. SIGINT must leave either the state before the
// command or the full install, never something between.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <thread>

#include "install/install_fixture.h"
#include "support/child_process.h"

namespace lumvex::install {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ::testing::IsEmpty;
using testing::LumvexProcess;

// The API address the test build of the binary uses.
constexpr int kApiPort = 38517;
constexpr std::size_t kFileBytes = 96 * 1024;
// Fixed, so a failure can be replayed; the moments still vary with the machine.
constexpr std::uint32_t kSeed = 1017;
const std::vector<std::string> kCommand = {"add", "A", "B", "C"};

enum class State { Before, Installed, Partial };

const char* stateName(State state) {
  switch (state) {
    case State::Before: return "as before";
    case State::Installed: return "fully installed";
    case State::Partial: return "partial";
  }
  return "";
}

// Alpha replaces the user's mods/alpha.jar; Beta and Gamma are new.
class SignalLoopTest : public ::testing::Test {
 protected:
  SignalLoopTest() : api(kApiPort) {
    addMod("A", "Alpha", "alpha.jar", std::string(kFileBytes, 'a'));
    addMod("B", "Beta", "beta.jar", std::string(kFileBytes, 'b'));
    addMod("C", "Gamma", "gamma.jar", std::string(kFileBytes, 'c'));
  }

  void addMod(const std::string& id, const std::string& title, const std::string& name, const std::string& bytes) {
    api.AddProject({.id = id, .slug = "slug-" + id, .title = title});
    api.AddVersion(id, {.id = id + "1",
                        .versionNumber = "1.0",
                        .gameVersions = {"1.21.1"},
                        .loaders = {"fabric"},
                        .environment = "client_and_server",
                        .files = {api.AddFile(name, bytes)}});
    installedFiles["mods/" + name] = bytes;
  }

  // A fresh project with the user's old Alpha and a lock to be replaced.
  fs::path newProject(const std::string& name) {
    const fs::path project = root.Path() / name;
    testing::WriteFile(project / "lumvex.toml", std::string(kManifestHead));
    testing::WriteFile(project / "lumvex.lock", std::string(kStaleLock));
    testing::WriteFile(project / "mods/alpha.jar", kOldAlpha);
    return project;
  }

  // Every file in place, both project files naming the three projects.
  bool isInstalled(const fs::path& project) const {
    for (const auto& [path, bytes] : installedFiles) {
      if (!fs::is_regular_file(project / path) || testing::ReadFile(project / path) != bytes) return false;
    }
    const std::string manifest = testing::ReadFile(project / "lumvex.toml");
    const std::string lock = testing::ReadFile(project / "lumvex.lock");
    for (const char* id : {"A", "B", "C"}) {
      if (manifest.find(fmt::format("slug-{} = \"*\"", id)) == std::string::npos) return false;
      if (lock.find(fmt::format("project_id = '{}'", id)) == std::string::npos) return false;
    }
    return true;
  }

  State stateOf(const fs::path& project, const TreeSnapshot& before) const {
    if (SnapshotTree(project) == before) return State::Before;
    if (isInstalled(project) && TemporaryLeftovers(project).empty()) return State::Installed;
    return State::Partial;
  }

  // The user's old Alpha is in place or under a backup name.
  bool oldAlphaRecoverable(const fs::path& project) const {
    for (const auto& entry : fs::directory_iterator(project / "mods")) {
      const std::string name = entry.path().filename().string();
      if ((name == "alpha.jar" || name.starts_with(".lumvex-backup-")) && entry.is_regular_file() &&
          testing::ReadFile(entry.path()) == kOldAlpha) {
        return true;
      }
    }
    return false;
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
    for (const std::string& kind : kinds) text += kind + "-* left, ";
    for (const char* file : {"lumvex.toml", "lumvex.lock", "mods/alpha.jar"}) {
      text += fmt::format("{} {}, ", file, now.contains(file) ? (now.at(file) == before.at(file) ? "old" : "new") : "missing");
    }
    return text.substr(0, text.size() - 2);
  }

  // How long one whole run takes here; the signals fall within it.
  std::chrono::microseconds timeOneRun() {
    const fs::path project = newProject("timing");
    const auto start = Clock::now();
    const testing::ProcessResult result = testing::RunLumvex(kCommand, project, "y\n");
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_TRUE(isInstalled(project));
    return took;
  }

  // Starts the command in `project` and sends `signal` at a random moment of
  // its run; returns once the process has ended.
  testing::ProcessResult signalAtRandom(const fs::path& project, int signal, std::chrono::microseconds window) {
    LumvexProcess lumvex(kCommand, project, "y\n");
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<std::int64_t>(0, window.count())(random)));
    lumvex.Signal(signal);
    return lumvex.Wait(30s);
  }

  const std::string kOldAlpha = "the user's old alpha";
  testing::FakeModrinth api;
  testing::TempDir root;
  std::map<std::string, std::string> installedFiles;
  std::mt19937 random{kSeed};
};

TEST_F(SignalLoopTest, KilledInstallIsRecoverableAndCompletesWhenRunAgain) {
  constexpr int kRounds = 50;
  const auto window = timeOneRun();
  std::map<State, int> counts;
  int onlyInBackup = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path project = newProject("kill-" + std::to_string(round));
    const TreeSnapshot before = SnapshotTree(project);
    signalAtRandom(project, SIGKILL, window);

    const State state = stateOf(project, before);
    ++counts[state];
    if (state == State::Partial) std::cout << "  partial: " << describe(project, before) << "\n";
    if (state != State::Installed) {
      EXPECT_TRUE(oldAlphaRecoverable(project)) << "the user's alpha.jar is lost";
      const fs::path alpha = project / "mods/alpha.jar";
      if (!fs::exists(alpha) || testing::ReadFile(alpha) != kOldAlpha) ++onlyInBackup;
    }

    const testing::ProcessResult again = testing::RunLumvex(kCommand, project, "y\n");
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_TRUE(isInstalled(project));
  }
  std::cout << fmt::format("SIGKILL in a {} ms window, {} rounds: {} {}, {} {}, {} {} ({} of them with the old alpha.jar "
                           "under a backup name)\n",
                           window.count() / 1000, kRounds, counts[State::Before], stateName(State::Before),
                           counts[State::Installed], stateName(State::Installed), counts[State::Partial],
                           stateName(State::Partial), onlyInBackup);
}

TEST_F(SignalLoopTest, InterruptedInstallIsBeforeOrComplete) {
  constexpr int kRounds = 20;
  const auto window = timeOneRun();
  std::map<State, int> counts;
  std::map<int, int> exitCodes;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path project = newProject("interrupt-" + std::to_string(round));
    const TreeSnapshot before = SnapshotTree(project);
    const testing::ProcessResult result = signalAtRandom(project, SIGINT, window);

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
  std::cout << fmt::format("SIGINT in a {} ms window, {} rounds: {} {}, {} {}, {} {}; exit codes 0: {}, 2: {}, 130: {}\n",
                           window.count() / 1000, kRounds, counts[State::Before], stateName(State::Before),
                           counts[State::Installed], stateName(State::Installed), counts[State::Partial],
                           stateName(State::Partial), exitCodes[0], exitCodes[2], exitCodes[128 + SIGINT]);
}

}  // namespace
}  // namespace lumvex::install
