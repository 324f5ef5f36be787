#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "built_binary.h"
#include "cli_fixture.h"
#include "journeys.h"
#include "support/binary_runner.h"

namespace lumvex::testing {
namespace {

namespace fs = std::filesystem;

// Runs command lines through the portable program inside a minimal root of
// the oldest Debian it supports (LUMVEX_PORTABLE_ROOT), where none of its
// libraries but the C library is installed. The project folders of the
// tests lie in the root's /tmp, where the program sees them by the same
// name less the root.
class PortableBinary : public CommandRunner {
 public:
  FakeModrinth& Modrinth() override { return modrinth_; }
  CommandResult Run(const std::vector<std::string>& args, const std::string& input) override {
    const fs::path here = fs::current_path();
    const fs::path inRoot = "/" / here.lexically_relative(LUMVEX_PORTABLE_ROOT);
    std::vector<std::string> command{
        "chroot",       LUMVEX_PORTABLE_ROOT, "/bin/sh", "-c", "cd \"$0\" && exec " LUMVEX_PORTABLE_PROGRAM " \"$@\"",
        inRoot.string()};
    command.insert(command.end(), args.begin(), args.end());
    const ProcessResult result = RunProgram(command, here, input);
    return {result.out, result.err, result.exitCode};
  }

 private:
  FakeModrinth modrinth_{kBuildApiPort};
};

// Temporary folders inside the root, for every test of this program.
class RootTemporaryFolders : public ::testing::Environment {
 public:
  void SetUp() override { ::setenv("TMPDIR", (fs::path(LUMVEX_PORTABLE_ROOT) / "tmp").c_str(), 1); }
};
const auto* const kRootTemporaryFolders = ::testing::AddGlobalTestEnvironment(new RootTemporaryFolders);

// Help and the version shown as the development build shows them; the
// build's commit and time are its own.
TEST(PortableBinary, HelpAndVersionAsTheDevelopmentBuild) {
  PortableBinary portable;
  TempDir dir;
  CurrentDirGuard inDir(dir.Path());
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"help", "add"}, {}}) {
    const auto shown = portable.Run(args, "");
    EXPECT_EQ(shown.out, RunLumvex(args, dir.Path()).out) << (args.empty() ? "" : args.front());
    EXPECT_EQ(shown.exitCode, 0);
  }
  const auto version = portable.Run({"version"}, "");
  const auto developed = RunLumvex({"version"}, dir.Path());
  EXPECT_EQ(version.out.substr(0, version.out.find('\n')), developed.out.substr(0, developed.out.find('\n')));
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 4);
}

TEST(PortableBinary, InitThenAddWithDependencies) {
  PortableBinary runner;
  InitThenAddWithDependencies(runner);
}

TEST(PortableBinary, InstallOnAnotherMachineThenRepairAndPrune) {
  PortableBinary runner;
  InstallOnAnotherMachineThenRepairAndPrune(runner);
}

TEST(PortableBinary, RemoveProjectsAndALocalEntry) {
  PortableBinary runner;
  RemoveProjectsAndALocalEntry(runner);
}

// What list shows of a project the portable program installed, as the
// development build shows it of the same project.
TEST(PortableBinary, ListAsTheDevelopmentBuild) {
  ProjectDir dir;
  WriteFile("lumvex.toml", kManifest);
  std::vector<CommandResult> listings;
  {
    PortableBinary portable;
    AddCatalogue(portable.Modrinth(), {kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD});
    ExpectSuccess(portable.Run({"add", "sodium", "skyhud", "--yes"}, ""));
    listings.push_back(portable.Run({"list"}, ""));
    listings.push_back(portable.Run({"list", "--tree"}, ""));
  }
  BuiltBinary developed;
  EXPECT_EQ(listings[0].out, developed.Run({"list"}, "").out);
  EXPECT_EQ(listings[1].out, developed.Run({"list", "--tree"}, "").out);
  EXPECT_NE(listings[0].out.find("sodium"), std::string::npos) << listings[0].out;
}

}  // namespace
}  // namespace lumvex::testing
