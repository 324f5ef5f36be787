#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>

#include "cli_fixture.h"
#include "downloader/sha512.h"
#include "project/manifest.h"

namespace lumvex::cli {
namespace {

using namespace lumvex::testing;

// Sets the local time zone for the life of the object.
class TimeZoneGuard {
 public:
  explicit TimeZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZoneGuard() {
    if (previous_) {
      ::setenv("TZ", previous_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> previous_;
};

std::string localTime(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return text;
}

class ScanTest : public CommandTest {
 protected:
  ScanTest() : CommandTest({kSodium, kFabricAPI, kClothConfigLatest}) {}

  // The texts of the log lines, after checking that each line is the local
  // date and time of the run and a text.
  std::vector<std::string> loggedTexts(const std::string& err, std::time_t started, std::time_t ended) {
    static const std::regex line("(\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}) ([^\n]+)\n");
    std::vector<std::string> slugs;
    for (std::sregex_iterator it(err.begin(), err.end(), line), end; it != end; ++it) {
      EXPECT_GE((*it)[1].str(), localTime(started));
      EXPECT_LE((*it)[1].str(), localTime(ended));
      slugs.push_back((*it)[2]);
    }
    EXPECT_EQ(std::regex_replace(err, line, ""), "") << "lines of another shape in " << err;
    return slugs;
  }
};

TEST_F(ScanTest, LogsTheSlugOfEveryFileInByteOrderOfNames) {
  TimeZoneGuard zone("XST-05:45");  // far from UTC, so a UTC stamp shows
  WriteFile("mods/b.jar", FileBytes(kSodium));
  WriteFile("mods/a.jar", FileBytes(kFabricAPI));
  WriteFile("mods/C.jar", FileBytes(kClothConfigLatest));
  const std::time_t started = std::time(nullptr);
  const auto result = Run({"scan", "ignored"});
  const std::time_t ended = std::time(nullptr);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(loggedTexts(result.err, started, ended),
            (std::vector<std::string>{"cloth-config", "fabric-api", "sodium"}));
  // All digests in one request, all their projects in one more.
  EXPECT_EQ(RequestPaths(), (std::vector<std::string>{"/v2/version_files", "/v2/projects"}));
  EXPECT_EQ(modrinth_.Requests().front().method, "POST");
}

// A batch is a hundred files: 250 files cost three look-ups of digests, and
// every line comes in name order. The batches share their one project, whose
// look-up is remembered.
TEST_F(ScanTest, ManyFilesAreLookedUpAHundredAtATime) {
  std::vector<std::string> expected;
  for (int i = 0; i < 250; ++i) {
    const bool known = i % 3 == 0;
    const std::string name = fmt::format("f{:03}.jar", i);
    WriteFile("mods/" + name, known ? FileBytes(kSodium) : "unpublished " + name);
    expected.push_back(known ? "sodium" : name + " is not on Modrinth");
  }
  const auto result = Run({"scan"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(loggedTexts(result.err, std::time(nullptr) - 60, std::time(nullptr)), expected);
  const auto paths = RequestPaths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "/v2/version_files"), 3);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "/v2/projects"), 1);
  EXPECT_EQ(paths.size(), 4u);
}

TEST_F(ScanTest, UnknownNamesInTheManifestComeBeforeTheLogLines) {
  WriteFile("lumvex.toml", kManifest + "\n[pahts]\nmods = 'mods'\n");
  WriteFile("mods/a.jar", FileBytes(kSodium));
  const auto result = Run({"scan"});
  EXPECT_EQ(result.exitCode, 0);
  const std::string warning = "lumvex.toml:10: unknown table [pahts]; did you mean [paths]?\n";
  ASSERT_TRUE(result.err.starts_with(warning)) << result.err;
  EXPECT_EQ(loggedTexts(result.err.substr(warning.size()), std::time(nullptr) - 60, std::time(nullptr)),
            std::vector<std::string>{"sodium"});
}

TEST_F(ScanTest, EmptyModsDirectoryLogsNothing) {
  std::filesystem::create_directory("mods");
  const auto result = Run({"scan"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0);
}

TEST_F(ScanTest, ModsDirectoryComesFromThePathsTable) {
  const std::string absolute = (dir_.Path() / "absolute").string();
  struct Case {
    std::string paths;
    std::string scanned;
  };
  const Case cases[] = {
      {"", "mods"},
      {"\n[paths]\nmods = ''\nshaders = 'custom'\n", "mods"},
      {"\n[paths]\nmods = 'custom/../custom'\n", "custom"},
      {"\n[paths]\nmods = '" + absolute + "'\n", absolute},
  };
  for (const Case& c : cases) {
    // Only the scanned directory holds a known file; the others hold one
    // the service does not know.
    for (const std::string& directory : {std::string("mods"), std::string("custom"), absolute}) {
      std::filesystem::remove_all(directory);
      WriteFile(std::filesystem::path(directory) / "x.jar", directory == c.scanned ? FileBytes(kSodium) : "unknown");
    }
    WriteFile("lumvex.toml", kManifest + c.paths);
    const auto result = Run({"scan"});
    EXPECT_EQ(result.out, "") << c.paths;
    EXPECT_TRUE(result.err.ends_with(" sodium\n")) << c.paths << result.err;
    EXPECT_EQ(result.exitCode, 0) << c.paths;
  }
}

// A server on a plugin platform is scanned in its plugins folder.
TEST_F(ScanTest, APluginPlatformScansThePluginsFolder) {
  WriteFile("plugins/a.jar", FileBytes(kSodium));
  WriteFile("mods/b.jar", "unknown");
  std::string manifest = kManifest;
  manifest.replace(manifest.find("'fabric'"), 8, "'paper'");
  WriteFile("lumvex.toml", manifest);
  const auto result = Run({"scan"});
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.ends_with(" sodium\n")) << result.err;
  EXPECT_EQ(result.exitCode, 0);
}

// Jars published elsewhere are common: each gets a line of its own, and
// lumvex's own temporary files are passed over.
TEST_F(ScanTest, UnknownFilesAreNamedAndTheScanGoesOn) {
  WriteFile("mods/a.jar", FileBytes(kSodium));
  WriteFile("mods/b\x1b[2J.jar", "a jar nobody published");
  WriteFile("mods/c.jar", FileBytes(kFabricAPI));
  WriteFile("mods/.lumvex-download-x1y2", "half a download");
  WriteFile("mods/.lumvex-backup-z3", FileBytes(kClothConfigLatest));

  const std::time_t started = std::time(nullptr);
  const auto result = Run({"scan"});
  EXPECT_EQ(loggedTexts(result.err, started, std::time(nullptr)),
            (std::vector<std::string>{"sodium", "b\\x1b[2J.jar is not on Modrinth", "fabric-api"}));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(RequestPaths().size(), 2u);  // nothing asked about the temporary files
}

// A look-up that fails ends the scan. A failing bulk look-up names the
// directory and logs nothing of its batch; a project the bulk answer leaves
// out is asked for alone, and its failure names the file, after the lines
// of the files before it.
TEST_F(ScanTest, LookupFailuresEndTheScan) {
  WriteFile("mods/a.jar", FileBytes(kSodium));
  WriteFile("mods/b.jar", FileBytes(kFabricAPI));
  WriteFile("mods/c.jar", FileBytes(kClothConfigLatest));
  struct Case {
    std::string name;
    std::function<void(FakeModrinth&)> misbehave;
    std::vector<std::string> lines;
    std::string error;  // a prefix of the error line
  };
  const Case cases[] = {
      {"digests refused",
       [](FakeModrinth& m) { m.Override("/v2/version_files", 500, ""); },
       {},
       "scan mods: modrinth API returned 500 Internal Server Error"},
      {"projects refused",
       [](FakeModrinth& m) { m.Override("/v2/projects", 503, ""); },
       {},
       "scan mods: modrinth API returned 503 Service Unavailable"},
      {"answer cut off",
       [](FakeModrinth& m) { m.Truncate("/v2/version_files", 40); },
       {},
       "scan mods: POST \"http://127.0.0.1:"},
      {"project left out and gone",
       [this](FakeModrinth& m) {
         m.Override("/v2/projects", 200, "[]");
         m.Override("/v2/project/" + kFabricAPI.project.id, 404, "");
       },
       {"sodium"},
       "scan mods/b.jar: modrinth API returned 404 Not Found"},
  };
  for (const Case& c : cases) {
    FakeModrinth modrinth;
    AddCatalogue(modrinth, {kSodium, kFabricAPI, kClothConfigLatest});
    c.misbehave(modrinth);
    const std::time_t started = std::time(nullptr);
    const auto result = RunInProcess({"scan"}, "", OptionsFor(modrinth));
    EXPECT_EQ(loggedTexts(result.err, started, std::time(nullptr)), c.lines) << c.name;
    EXPECT_TRUE(result.out.starts_with("Unexpected error: " + c.error)) << c.name << ": " << result.out;
    EXPECT_EQ(result.exitCode, 2) << c.name;
  }
}

// The service's rate limit in the middle of a scan is waited out: the same
// lines, one request more.
TEST_F(ScanTest, ARateLimitInTheMiddleIsWaitedOut) {
  WriteFile("mods/a.jar", FileBytes(kSodium));
  WriteFile("mods/b.jar", FileBytes(kFabricAPI));
  modrinth_.Throttle("/v2/projects", 1, std::chrono::milliseconds(20));
  const auto result = Run({"scan"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(loggedTexts(result.err, std::time(nullptr) - 60, std::time(nullptr)),
            (std::vector<std::string>{"sodium", "fabric-api"}));
  EXPECT_EQ(RequestPaths(), (std::vector<std::string>{"/v2/version_files", "/v2/projects", "/v2/projects"}));
}

// Only regular files are read (a FIFO would block the scan forever), so a
// sub-directory ends the scan before it is read.
TEST_F(ScanTest, SubDirectoryEndsTheScan) {
  WriteFile("mods/a.jar", FileBytes(kSodium));
  std::filesystem::create_directory("mods/b");
  WriteFile("mods/c.jar", FileBytes(kFabricAPI));
  const auto result = Run({"scan"});
  EXPECT_TRUE(result.err.ends_with(" sodium\n")) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
  EXPECT_EQ(result.out, "Unexpected error: mods/b is not a regular file\n");
  EXPECT_EQ(result.exitCode, 2);
}

TEST_F(ScanTest, MissingManifestOrModsDirectory) {
  const auto noMods = Run({"scan"});
  EXPECT_TRUE(noMods.out.starts_with("Unexpected error: ")) << noMods.out;
  EXPECT_NE(noMods.out.find("mods"), std::string::npos) << noMods.out;
  EXPECT_TRUE(noMods.out.ends_with(std::string(std::strerror(ENOENT)) + "\n")) << noMods.out;
  EXPECT_EQ(noMods.exitCode, 2);

  std::filesystem::remove("lumvex.toml");
  const std::string loadError = project::LoadManifest().error().Message();
  const auto noManifest = Run({"scan"});
  EXPECT_EQ(noManifest.out, "Unexpected error: " + loadError + "\n");
  EXPECT_EQ(noManifest.err, "");
  EXPECT_EQ(noManifest.exitCode, 2);
  EXPECT_TRUE(modrinth_.Requests().empty());
}

}  // namespace
}  // namespace lumvex::cli
