// Large runs against the fake service: a scan of 2,000 files and an install
// of 300 packages. They must give every descriptor back and keep no memory
// per file once they end. Times are printed for the reliability notes, not
// checked: the machine is shared.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <regex>
#include <thread>

#include "support/install_fixture.h"
#include "support/process_usage.h"
#include "support/run_in_process.h"

namespace lumvex::install {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kScanFiles = 2000;
constexpr std::size_t kPackages = 300;
// Heap a run may keep for good, for each file it handled, beyond what the
// test itself holds: well under the size of any record of a file.
constexpr std::size_t kHeapPerFile = 64;

// The descriptors open once the fake has closed its end of the connections
// of a run that ended, which it does on threads of its own.
std::size_t settledDescriptors() {
  std::size_t count = testing::OpenDescriptors();
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::size_t now = testing::OpenDescriptors();
    if (now == count) break;
    count = now;
  }
  return count;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class LoadTest : public InstallTest {
 protected:
  // Project `P<i>`, whose one version holds `<dir>/file-<i>.jar`.
  void addNumberedMod(std::size_t i) {
    const std::string id = "P" + std::to_string(i);
    addMod(id, "Mod " + std::to_string(i), "file-" + std::to_string(i) + ".jar", "content of " + id);
  }

  int scan() {
    const cli::RunOptions options{.api = {.baseURL = fake.BaseURL(), .contactEmail = "dev@example.com"},
                                  .webHost = "modrinth.com"};
    const testing::CommandResult result = testing::RunInProcess({"scan"}, "", options);
    scanLines = static_cast<std::size_t>(std::count(result.err.begin(), result.err.end(), '\n'));
    return result.exitCode;
  }

  std::size_t scanLines = 0;
};

TEST_F(LoadTest, ScanOfManyFilesKeepsNoDescriptorOrMemory) {
  // Every file is a version of one project.
  std::vector<testing::FakeVersion> versions;
  for (std::size_t i = 0; i < kScanFiles; ++i) {
    const std::string content = "content " + std::to_string(i);
    const std::string name = fmt::format("file-{}.jar", i);
    versions.push_back({.id = fmt::format("V{}", i), .versionNumber = "1.0", .files = {fake.AddFile(name, content)}});
    testing::WriteFile("mods/" + name, content);
  }
  addProject({.id = "P", .slug = "slug-P", .title = "Mod"}, std::move(versions));
  // The same scan first, so what a first run sets up once for the whole
  // process (libcurl, locale, the fake's request log) is not taken for growth.
  ASSERT_EQ(scan(), 0);
  fake.ClearRequests();

  const std::size_t descriptors = settledDescriptors();
  const std::size_t heap = testing::LiveHeapBytes();
  const auto start = Clock::now();
  ASSERT_EQ(scan(), 0);
  const double seconds = secondsSince(start);
  EXPECT_EQ(scanLines, kScanFiles);
  fake.ClearRequests();
  EXPECT_EQ(settledDescriptors(), descriptors);
  const std::size_t heapAfter = testing::LiveHeapBytes();
  EXPECT_LT(heapAfter, heap + kScanFiles * kHeapPerFile) << "grew by " << heapAfter - heap << " bytes";
  std::cout << fmt::format("scan of {} files: {:.2f} s, heap kept {} bytes\n", kScanFiles, seconds,
                           static_cast<long long>(heapAfter) - static_cast<long long>(heap));
}

TEST_F(LoadTest, InstallOfManyPackagesKeepsNoDescriptorOrMemory) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < kPackages; ++i) {
    addNumberedMod(i);
    ids.push_back("P" + std::to_string(i));
  }
  // The same install first, for the same reason as the scan's first run.
  ASSERT_TRUE(run(ids).result.has_value());
  fs::remove("lumvex.lock");
  fs::remove_all("mods");
  writeManifest();
  fake.ClearRequests();

  const std::size_t descriptors = testing::OpenDescriptors();
  const std::size_t heap = testing::LiveHeapBytes();
  const auto start = Clock::now();
  {
    const InstallRun result = run(ids);
    ASSERT_TRUE(result.result.has_value()) << result.result.error().Message();
    EXPECT_THAT(result.out, ::testing::StartsWith(fmt::format("Packages ({})\n", kPackages)));
  }
  const double seconds = secondsSince(start);
  EXPECT_EQ(fileRequests().size(), kPackages);
  EXPECT_EQ(testing::ListTree("mods").size(), kPackages);
  fake.ClearRequests();
  // The downloads run side by side: how many of the file host's connections
  // the transport keeps for reuse depends on when the server closed them,
  // up to one host's worth. A descriptor kept per package would show
  // hundreds.
  EXPECT_LE(testing::OpenDescriptors(), descriptors + static_cast<std::size_t>(http::Transport::kMaxHostConnections));
  const std::size_t heapAfter = testing::LiveHeapBytes();
  EXPECT_LT(heapAfter, heap + kPackages * kHeapPerFile) << "grew by " << heapAfter - heap << " bytes";
  std::cout << fmt::format("install of {} packages: {:.2f} s, heap kept {} bytes\n", kPackages, seconds,
                           static_cast<long long>(heapAfter) - static_cast<long long>(heap));
}

}  // namespace
}  // namespace lumvex::install
