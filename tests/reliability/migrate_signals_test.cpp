// lumvex migrate killed at a random moment of its transaction: whatever the
// moment, the next command that takes the project leaves it either as it
// was on Minecraft 1.21.1 or wholly moved to 1.21.4, never in between.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>

#include "support/child_process.h"
#include "support/install_fixture.h"
#include "support/killed_run.h"

namespace lumvex::install {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds one template project with the real program, kills migrations of fresh copies of it, and
// sorts what each leaves by comparing file trees and contents. The service must hold all versions
// before the template is made, and one full migration is timed before the loop, because the kills
// are spread over that time. filesFor, filled while the files are published, is what isMigrated
// later checks a project against.
constexpr std::size_t kFileBytes = 96 * 1024;
// Repeats the same random draws in each run of the test; where a signal lands still depends on the
// machine.
constexpr std::uint32_t kSeed = 2027;
// Has no --yes, so the program waits for an answer: the same command serves for the confirmed run
// and for the declined one after it.
const std::vector<std::string> kMigrate = {"migrate", "1.21.4", "--no-cache"};

enum class State { Before, Migrated, Partial };

// Three mods installed by add on 1.21.1, each with another file for 1.21.4.
class KilledMigrationTest : public ::testing::Test {
 protected:
  KilledMigrationTest() : api(testing::kBuildApiPort) {
    for (const char* id : {"A", "B", "C"}) {
      api.AddProject({.id = id, .slug = fmt::format("slug-{}", id), .title = fmt::format("Mod {}", id)});
      for (const char* game : {"1.21.1", "1.21.4"}) {
        // Character 5 is the last digit of the game version: A's file is filled with 'A' for
        // 1.21.1 and 'a' for 1.21.4. Both have the same size, so only the content tells them
        // apart.
        const std::string bytes(kFileBytes, game[5] == '1' ? id[0] : static_cast<char>(id[0] + 32));
        const std::string name = fmt::format("{}-{}.jar", id, game);
        api.ReleaseVersion(id, {.id = fmt::format("{}{}", id, game),
                                .versionNumber = game,
                                .gameVersions = {game},
                                .loaders = {"fabric"},
                                .environment = "client_and_server",
                                .files = {api.AddFile(name, bytes)}});
        filesFor[game]["mods/" + name] = bytes;
      }
    }
    testing::WriteFile(templateDir() / "lumvex.toml", std::string(kManifestHead));
    const testing::ProcessResult added =
        testing::RunLumvex({"add", "slug-A", "slug-B", "slug-C", "--yes", "--no-cache"}, templateDir());
    // EXPECT_ because ASSERT_ cannot be used in a constructor.
    EXPECT_EQ(added.exitCode, 0) << added.out << added.err;
  }

  fs::path templateDir() const { return root.Path() / "template"; }

  // Each call needs a new name: fs::copy fails on files that already exist.
  fs::path newProject(const std::string& name) const {
    const fs::path project = root.Path() / name;
    fs::copy(templateDir(), project, fs::copy_options::recursive);
    return project;
  }

  // Every 1.21.4 file in place and no 1.21.1 one, both project files moved.
  bool isMigrated(const fs::path& project) const {
    for (const auto& [path, bytes] : filesFor.at("1.21.4")) {
      if (!fs::exists(project / path) || testing::ReadFile(project / path) != bytes) return false;
    }
    for (const auto& [path, bytes] : filesFor.at("1.21.1")) {
      if (fs::exists(project / path)) return false;
    }
    // A lock without any entries would also lack 1.21.1, so C's new version id is required as
    // well.
    const std::string lock = testing::ReadFile(project / "lumvex.lock");
    return testing::ReadFile(project / "lumvex.toml").find("minecraft = '1.21.4'") != std::string::npos &&
           lock.find("1.21.1") == std::string::npos && lock.find("version_id = 'C1.21.4'") != std::string::npos;
  }

  State stateOf(const fs::path& project, const TreeSnapshot& before) const {
    if (SnapshotTree(project) == before) return State::Before;
    // New files in place with a backup still beside them count as Partial.
    if (isMigrated(project) && TemporaryLeftovers(project).empty()) return State::Migrated;
    return State::Partial;
  }

  // From the answer until the project is moved and the backups are gone.
  std::chrono::microseconds timeOneRun() {
    const fs::path project = newProject("timing");
    return testing::TimeConfirmedRun(kMigrate, project,
                                     [&] { return isMigrated(project) && TemporaryLeftovers(project).empty(); });
  }

  testing::FakeModrinth api;
  testing::TempDir root;
  // Game version, then path within the project, then the expected bytes.
  std::map<std::string, std::map<std::string, std::string>> filesFor;
  std::mt19937 random{kSeed};
};

TEST_F(KilledMigrationTest, SigkillLoopEndsBeforeOrMigratedAfterRecovery) {
  constexpr int kRounds = 50;
  const auto window = timeOneRun();
  std::map<State, int> killed;
  int partialAfterRecovery = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path project = newProject("kill-" + std::to_string(round));
    const TreeSnapshot before = SnapshotTree(project);
    testing::SignalConfirmedRun(kMigrate, project, SIGKILL, window, random);
    // Partial is allowed at this point and only counted; the rule applies after the next command.
    ++killed[stateOf(project, before)];

    // Taking the project finishes the killed run; declining the plan (or
    // finding nothing to do) changes nothing more.
    const testing::ProcessResult next = testing::RunLumvex(kMigrate, project, "n\n");
    EXPECT_EQ(next.exitCode, 0) << next.out << next.err;
    const State recovered = stateOf(project, before);
    if (recovered == State::Partial) ++partialAfterRecovery;
    // Does not end the loop, so the summary still covers all 50 rounds.
    EXPECT_NE(recovered, State::Partial);
  }
  EXPECT_EQ(partialAfterRecovery, 0);
  std::cout << fmt::format(
      "migrate killed by SIGKILL in a {} ms window, {} rounds: {} as before, {} migrated, {} partial; after "
      "recovery {} partial\n",
      window.count() / 1000, kRounds, killed[State::Before], killed[State::Migrated], killed[State::Partial],
      partialAfterRecovery);
}

}  // namespace
}  // namespace lumvex::install
