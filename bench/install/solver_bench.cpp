// Resolution of a 300-project pack with 10 pins, in which three projects
// pin an old version of a library that the walk chose at its newest
// earlier on, so that choices must be taken back; against the same pack
// whose projects take any version of those libraries. The API answers come
// from the client's memo, filled by one run first, so the time is that of
// the resolution itself; that first run's requests are counted.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <sstream>

#include "install/project_plans.h"
#include "support/fake_modrinth.h"

namespace lumvex::install {
namespace {

using testing::FakeDependency;
using testing::FakeModrinth;
using testing::FakeVersion;

constexpr int kProjects = 300;
constexpr int kEntries = 100;  // p000 to p099, each requiring p1xx and p2xx
constexpr int kPins = 10;      // p100 to p109, pinned to their 2.0.0
// A library each of the last entries needs at its oldest version.
constexpr int kConflicts = 3;

std::string projectID(int i) { return fmt::format("p{:03}", i); }
std::string versionID(int i, int major) { return fmt::format("{}-{}", projectID(i), major); }

FakeModrinth& pack(bool conflicts) {
  static FakeModrinth packs[2];
  FakeModrinth& fake = packs[conflicts ? 1 : 0];
  static bool filled[2] = {false, false};
  if (filled[conflicts ? 1 : 0]) return fake;
  filled[conflicts ? 1 : 0] = true;
  for (int i = 0; i < kProjects; ++i) {
    fake.AddProject({.id = projectID(i), .slug = projectID(i), .title = fmt::format("Project {:03}", i)});
    std::vector<FakeDependency> needs;
    if (i < kEntries) {
      needs.push_back({.projectId = projectID(100 + i)});
      needs.push_back({.projectId = projectID(200 + i)});
    }
    // p097 to p099 need the libraries of p050, p060 and p070 (p250, p260,
    // p270), which the walk took at their newest long before.
    const int conflict = i - (kEntries - kConflicts);
    if (conflict >= 0 && conflict < kConflicts) {
      const int library = 250 + 10 * conflict;
      needs.push_back({.versionId = conflicts ? versionID(library, 1) : "", .projectId = projectID(library)});
    }
    for (int major = 3; major >= 1; --major) {
      fake.AddVersion(projectID(i), {.id = versionID(i, major),
                                     .versionNumber = fmt::format("{}.0.0", major),
                                     .gameVersions = {"1.21.1"},
                                     .loaders = {"fabric"},
                                     .environment = "client_and_server",
                                     .dependencies = needs});
    }
  }
  return fake;
}

project::Manifest manifest() {
  project::Manifest m;
  m.Project = {.Name = "Pack", .Minecraft = "1.21.1", .Platform = "fabric", .Side = "client"};
  for (int i = 0; i < kEntries; ++i) m.SetDependency(projectID(i), {.Version = "*"});
  for (int i = 100; i < 100 + kPins; ++i) m.SetDependency(projectID(i), {.Version = "2.0.0"});
  return m;
}

void BM_ResolvePack(benchmark::State& state) {
  const bool conflicts = state.range(0) != 0;
  FakeModrinth& fake = pack(conflicts);
  const project::Manifest m = manifest();
  auto client = modrinth::NewClient({.baseURL = fake.BaseURL(), .contactEmail = "bench@example.com", .memo = true});
  auto transport = http::Transport::Create();
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  prompt::Console console(in, out, err);
  std::stop_source stop;
  Environment env{stop.get_token(), console, *client, **transport};

  const std::size_t before = fake.Requests().size();
  auto first = resolveProjects(env, m, {}, {}, {});
  if (!first || first->size() != kProjects) {
    state.SkipWithError(first ? "not every project was chosen" : first.error().Message().c_str());
    return;
  }
  if (conflicts) {
    for (const FullProject& fp : *first) {
      const auto& id = fp.Project.ID;
      if ((id == "p250" || id == "p260" || id == "p270") && fp.Version.ID != id + "-1") {
        state.SkipWithError("a library kept a version that a pin rules out");
        return;
      }
    }
  }
  state.counters["requests"] = static_cast<double>(fake.Requests().size() - before);
  state.counters["projects"] = static_cast<double>(first->size());
  for (auto _ : state) {
    auto projects = resolveProjects(env, m, {}, {}, {});
    benchmark::DoNotOptimize(projects);
  }
}
BENCHMARK(BM_ResolvePack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace lumvex::install
