#include "downloader/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>
#include <vector>

#include "base/display_width.h"
#include "base/terminal_stream.h"
#include "support/pseudo_terminal.h"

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

// Console output with its drawn lines: everything between carriage returns
// and line feeds.
std::vector<std::string> drawnLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(ProgressRenderer, RedrawsOnlyOnATerminal) {
  testing::PseudoTerminal terminal(80);
  for (const bool onTerminal : {true, false}) {
    std::ostringstream out;
    if (onTerminal) terminal::MarkTerminal(out, terminal.TerminalSide(), false);
    Progress progress(-1, out);
    ProgressRenderer renderer(progress);
    std::this_thread::sleep_for(450ms);
    renderer.Finish();
    const std::string text = out.str();
    // On a terminal at least one periodic redraw besides the final one;
    // elsewhere the final line alone. One line feed at the end either way.
    if (onTerminal) {
      EXPECT_GE(std::count(text.begin(), text.end(), '\r'), 2) << text;
    } else {
      EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 1) << text;
    }
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_TRUE(text.ends_with("\n")) << text;
  }
}

TEST(Progress, LineFitsTheTerminal) {
  const std::string longName = "a-library-with-a-rather-long-name-1.21.1-fabric.jar";
  const std::string wideName = "\u6a21\u7ec4\u6a21\u7ec4\u6a21\u7ec4\u6a21\u7ec4\u6a21\u7ec4\u6a21\u7ec4-1.0.jar";
  for (const unsigned short columns : {12, 20, 30, 40, 50, 60, 70, 80, 100, 200}) {
    testing::PseudoTerminal terminal(columns);
    for (const std::string& name : {std::string(), std::string("a.jar"), longName, wideName}) {
      for (const std::int64_t total : {std::int64_t{-1}, 250 * kMiB}) {
        FixedClock clock;
        std::ostringstream plain;
        std::ostringstream out;
        terminal::MarkTerminal(out, terminal.TerminalSide(), false);
        for (std::ostringstream* stream : {&plain, &out}) {
          Progress progress(total, *stream, clock.Function());
          progress.Name(name);
          progress.Write(std::string(static_cast<std::size_t>(3 * kMiB), 'x'));
          clock.now += 1s;
          progress.Render();
        }
        const std::string full = plain.str().substr(1);
        const std::string fitted = out.str();
        ASSERT_TRUE(fitted.starts_with("\r"));
        const std::string line = fitted.substr(1);
        const std::string context = std::to_string(columns) + " columns, " + name;
        EXPECT_LE(DisplayWidth(line), columns) << context << ": " << line;
        // The whole line whenever it fits; the bar and percentage while
        // there is room for them.
        if (DisplayWidth(full) <= columns) {
          EXPECT_EQ(line, full) << context;
        }
        if (total > 0 && columns >= 20) {
          EXPECT_NE(line.find("   1.20%"), std::string::npos) << context << ": " << line;
        }
      }
    }
  }
}

TEST(Progress, ShortensTheNameThenDropsTheSpeed) {
  testing::PseudoTerminal terminal(80);
  std::ostringstream out;
  terminal::MarkTerminal(out, terminal.TerminalSide(), false);
  FixedClock clock;
  Progress progress(2 * kMiB, out, clock.Function());
  progress.Name("a-library-with-a-rather-long-name-1.21.1-fabric.jar");
  progress.Write(std::string(static_cast<std::size_t>(kMiB), 'x'));
  clock.now += 1s;
  progress.Render();
  // The name at its shortest that keeps the speed would leave too little of
  // it: the speed goes, and the name takes the room.
  EXPECT_EQ(out.str(), "\ra-library-w\u2026fabric.jar [" + bar(15) + "]  50.00%  1.00 / 2.00 MiB");
  EXPECT_EQ(drawnLines(out.str()).size(), 1u);
}

}  // namespace
}  // namespace lumvex::downloader
