// Loading and saving a lock file of 500 packages, the size of a large
// modded instance.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "project/lock.h"

namespace lumvex::project {
namespace {

constexpr int kPackages = 500;

// Builds the same lock on every call, so runs are comparable. Package i depends on i + 1 and i + 7
// modulo kPackages, so the end wraps round: proj499 requires proj0 and proj6, both in the lock.
Lock largeLock() {
  const std::string digest(128, 'a');
  Lock lock{.Version = 1, .Packages = {}};
  for (int i = 0; i < kPackages; ++i) {
    const std::string id = "proj" + std::to_string(i);
    Package package;
    package.Name = "Project number " + std::to_string(i);
    package.Source = project::Source::Modrinth;
    package.ProjectID = id;
    package.VersionID = "ver" + std::to_string(i);
    package.Version = "1.2." + std::to_string(i) + "+fabric";
    package.Type = "mod";
    package.Path = "mods/" + id + "-1.2." + std::to_string(i) + ".jar";
    package.Size = 1048576 + i;
    package.SHA512 = digest;
    package.Direct = i % 3 == 0;
    // Every tenth package carries metadata, 50 of the 500, so entries with and without it are both
    // measured.
    if (i % 10 == 0) {
      package.Metadata = PackageMetadata{.ID = id,
                                         .ArtifactVersion = "1.2",
                                         .Platform = "fabric",
                                         .InspectedSHA512 = digest,
                                         .Requires = {{"fabricloader", ">=0.16"}, {"minecraft", "1.21.1"}}};
    }
    package.Dependencies = {{"proj" + std::to_string((i + 1) % kPackages), "", true},
                            {"proj" + std::to_string((i + 7) % kPackages), "ver1", false}};
    lock.Packages.push_back(std::move(package));
  }
  return lock;
}

// A fresh working directory for the benchmark, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumvex-bench-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so the pattern must be writable and path_ is
    // taken from it only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  // Leaves the directory before removing it, so the process does not stay in a deleted one. The
  // error_code overloads keep a failure here from throwing out of the destructor.
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would restore and delete the same directory a second time.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

void BM_LoadLock(benchmark::State& state) {
  // LoadLock takes no path: the file is found through the working directory, which stays changed
  // until dir is destroyed.
  ScratchDir dir;
  Lock lock = largeLock();
  lock.Normalize();
  auto text = EncodeLock(lock);
  if (!text) state.SkipWithError(text.error().Message().c_str());
  {
    // The inner block closes the stream, so the whole text is written out before the first load.
    std::ofstream file("lumvex.lock", std::ios::binary);
    file << *text;
  }
  for (auto _ : state) {
    auto loaded = LoadLock();
    if (!loaded) state.SkipWithError(loaded.error().Message().c_str());
    benchmark::DoNotOptimize(loaded);
  }
  state.SetItemsProcessed(state.iterations() * kPackages);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size("lumvex.lock")));
}
BENCHMARK(BM_LoadLock)->Unit(benchmark::kMillisecond);

// What saving costs before the file is written: sorting and encoding.
void BM_EncodeLock(benchmark::State& state) {
  const Lock lock = largeLock();
  for (auto _ : state) {
    // Copied in each iteration because Normalize changes the lock in place; later passes would
    // otherwise get normalized input. The copy counts in the measured time.
    Lock saved = lock;
    saved.Normalize();
    auto text = EncodeLock(saved);
    if (!text) state.SkipWithError(text.error().Message().c_str());
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * kPackages);
}
BENCHMARK(BM_EncodeLock)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumvex::project
