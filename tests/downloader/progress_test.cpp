#include "downloader/progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lumvex::downloader {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kMiB = 1048576;

std::string bar(int filled) {
  std::string cells;
  for (int i = 0; i < 30; ++i) cells += i < filled ? "\u2588" : "\u2591";
  return cells;
}

// A clock that stands still until the test moves it.
struct FixedClock {
  Progress::Clock::time_point now = Progress::Clock::time_point(100s);
  Progress::NowFunction Function() {
    return [this] { return now; };
  }
};

TEST(Progress, RenderFormats) {
  struct Case {
    std::string description;
    std::int64_t total;
    std::string name;
    std::vector<std::int64_t> writes;
    std::chrono::nanoseconds elapsed;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"unknown size", -1, "a.jar", {kMiB, kMiB / 2}, 2s, "\rDownloading... 1.50 MiB  0.75 MiB/s"},
      {"size announced as 0", 0, "a.jar", {10}, 1s, "\rDownloading... 0.00 MiB  0.00 MiB/s"},
      {"1048575 bytes", -1, "", {kMiB - 1}, 1s, "\rDownloading... 1.00 MiB  1.00 MiB/s"},
      {"nothing yet", 4 * kMiB, "a.jar", {}, 1s, "\ra.jar [" + bar(0) + "]   0.00%  0.00 / 4.00 MiB  0.00 MiB/s"},
      {"half",
       2 * kMiB,
       "a.jar",
       {kMiB / 2, kMiB / 2},
       500ms,
       "\ra.jar [" + bar(15) + "]  50.00%  1.00 / 2.00 MiB  2.00 MiB/s"},
      {"just under a cell",
       30 * kMiB,
       "a.jar",
       {2 * kMiB - 1},
       1s,
       "\ra.jar [" + bar(1) + "]   6.67%  2.00 / 30.00 MiB  2.00 MiB/s"},
      {"whole",
       3 * kMiB / 2,
       "a.jar",
       {3 * kMiB / 2},
       1s,
       "\ra.jar [" + bar(30) + "] 100.00%  1.50 / 1.50 MiB  1.50 MiB/s"},
      {"more than announced",
       kMiB,
       "a.jar",
       {3 * kMiB},
       3s,
       "\ra.jar [" + bar(30) + "] 300.00%  3.00 / 1.00 MiB  1.00 MiB/s"},
      {"empty name", 2 * kMiB, "", {kMiB}, 1s, "\r[" + bar(15) + "]  50.00%  1.00 / 2.00 MiB  1.00 MiB/s"},
      {"no time elapsed",
       2 * kMiB,
       "a.jar",
       {kMiB},
       0s,
       "\ra.jar [" + bar(15) + "]  50.00%  1.00 / 2.00 MiB  0.00 MiB/s"},
  };
  for (const Case& c : cases) {
    FixedClock clock;
    std::ostringstream out;
    Progress progress(c.total, out, clock.Function());
    progress.Name(c.name);
    for (const std::int64_t n : c.writes) progress.Write(std::string(static_cast<std::size_t>(n), 'x'));
    clock.now += c.elapsed;
    progress.Render();
    EXPECT_EQ(out.str(), c.want) << c.description;
  }
}

TEST(ProgressRenderer, ShortDownloadShowsOnlyTheFinalLine) {
  std::ostringstream out;
  FixedClock clock;
  Progress progress(4, out, clock.Function());
  progress.Name("a.jar");
  ProgressRenderer renderer(progress);
  progress.Write("abcd");
  renderer.Finish();
  EXPECT_EQ(out.str(), "\ra.jar [" + bar(30) + "] 100.00%  0.00 / 0.00 MiB  0.00 MiB/s\n");
}

TEST(ProgressRenderer, RedrawsWhileRunning) {
  std::ostringstream out;
  Progress progress(-1, out);
  ProgressRenderer renderer(progress);
  std::this_thread::sleep_for(450ms);
  renderer.Finish();
  const std::string text = out.str();
  // At least one periodic redraw besides the final one, and one line feed at the end.
  EXPECT_GE(std::count(text.begin(), text.end(), '\r'), 2) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_TRUE(text.ends_with("\n")) << text;
}

}  // namespace
}  // namespace lumvex::downloader
