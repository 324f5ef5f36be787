#include "downloader/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

#include "base/display_width.h"
#include "base/terminal_stream.h"
#include "support/pseudo_terminal.h"
#include "support/terminal_screen.h"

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
      {"unknown size", -1, "a.jar", {kMiB, kMiB / 2}, 2s, "Downloading... 1.50 MiB  0.75 MiB/s"},
      {"size announced as 0", 0, "a.jar", {10}, 1s, "Downloading... 0.00 MiB  0.00 MiB/s"},
      {"1048575 bytes", -1, "", {kMiB - 1}, 1s, "Downloading... 1.00 MiB  1.00 MiB/s"},
      {"nothing yet", 4 * kMiB, "a.jar", {}, 1s, "a.jar [" + bar(0) + "]   0.00%  0.00 / 4.00 MiB  0.00 MiB/s"},
      {"half",
       2 * kMiB,
       "a.jar",
       {kMiB / 2, kMiB / 2},
       500ms,
       "a.jar [" + bar(15) + "]  50.00%  1.00 / 2.00 MiB  2.00 MiB/s"},
      {"just under a cell",
       30 * kMiB,
       "a.jar",
       {2 * kMiB - 1},
       1s,
       "a.jar [" + bar(1) + "]   6.67%  2.00 / 30.00 MiB  2.00 MiB/s"},
      {"whole",
       3 * kMiB / 2,
       "a.jar",
       {3 * kMiB / 2},
       1s,
       "a.jar [" + bar(30) + "] 100.00%  1.50 / 1.50 MiB  1.50 MiB/s"},
      {"more than announced",
       kMiB,
       "a.jar",
       {3 * kMiB},
       3s,
       "a.jar [" + bar(30) + "] 300.00%  3.00 / 1.00 MiB  1.00 MiB/s"},
      {"empty name", 2 * kMiB, "", {kMiB}, 1s, "[" + bar(15) + "]  50.00%  1.00 / 2.00 MiB  1.00 MiB/s"},
      {"no time elapsed",
       2 * kMiB,
       "a.jar",
       {kMiB},
       0s,
       "a.jar [" + bar(15) + "]  50.00%  1.00 / 2.00 MiB  0.00 MiB/s"},
  };
  for (const Case& c : cases) {
    FixedClock clock;
    Progress progress(c.total, c.name, clock.Function());
    for (const std::int64_t n : c.writes) progress.Write(std::string(static_cast<std::size_t>(n), 'x'));
    clock.now += c.elapsed;
    EXPECT_EQ(progress.Line(std::nullopt), c.want) << c.description;
  }
}

// Elsewhere than on a terminal: each position's final lines once, in
// position order, and none after a failed position.
TEST(ProgressBoard, ElsewhereWritesFinalLinesInPositionOrder) {
  struct Case {
    std::string description;
    // What happens to the downloads at positions 0, 1 and 2, in turn: a
    // line Begins, Ends, the download is Over or Failed.
    std::string events;
    std::string want;  // the positions whose lines are written, in turn
  };
  const std::vector<Case> cases = {
      {"in order", "B0 E0 O0 B1 E1 O1", "01"},
      {"ending in reverse", "B0 B1 B2 E2 O2 E1 O1 E0 O0", "012"},
      {"the first still running", "B0 B1 E1 O1", ""},
      {"two attempts", "B0 E0 B0 E0 O0", "00"},
      {"a failure without a line", "F0 B1 E1 O1", ""},
      {"a later one ends after a failure", "B0 B1 B2 E2 O2 E1 F1 E0 O0", "01"},
  };
  for (const Case& c : cases) {
    FixedClock clock;
    std::ostringstream out;
    ProgressBoard board(out, clock.Function());
    std::map<std::size_t, Progress*> lines;
    std::istringstream events(c.events);
    for (std::string event; events >> event;) {
      const auto position = static_cast<std::size_t>(event[1] - '0');
      switch (event[0]) {
        case 'B':
          lines[position] = &board.Begin(position, 4, event.substr(1) + ".jar");
          lines[position]->Write("abcd");
          break;
        case 'E':
          board.End(*lines[position]);
          break;
        default:
          board.Over(position, event[0] == 'F');
          break;
      }
    }
    std::string want;
    for (const char position : c.want) {
      want += "\r" + std::string(1, position) + ".jar [" + bar(30) + "] 100.00%  0.00 / 0.00 MiB  0.00 MiB/s\n";
    }
    EXPECT_EQ(out.str(), want) << c.description;
  }
}

TEST(ProgressBoard, RedrawsOnlyOnATerminal) {
  testing::PseudoTerminal terminal(80);
  for (const bool onTerminal : {true, false}) {
    std::ostringstream out;
    if (onTerminal) terminal::MarkTerminal(out, terminal.TerminalSide(), false);
    ProgressBoard board(out, Progress::Clock::now, ProgressBoard::Redraws::OnCall);
    Progress& line = board.Begin(0, -1, "a.jar");
    board.Redraw();
    board.End(line);
    board.Over(0, false);
    const std::string text = out.str();
    // On a terminal the redraw besides the final one; elsewhere the final
    // line alone. One line feed at the end either way.
    if (onTerminal) {
      EXPECT_GE(std::count(text.begin(), text.end(), '\r'), 2) << text;
    } else {
      EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 1) << text;
    }
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_TRUE(text.ends_with("\n")) << text;
  }
}

// Three downloads run, the second ends, a fourth begins, then the rest end:
// the ended lines stay in the order they ended, the running ones are
// redrawn below them, and no row runs past the terminal's width.
TEST(ProgressBoard, OnATerminalEndedLinesStayAndRunningOnesRedrawBelow) {
  const std::string longName = "a-library-with-a-rather-long-name-1.21.1-fabric.jar";
  for (const unsigned short columns : {40, 80}) {
    testing::PseudoTerminal terminal(columns);
    std::ostringstream out;
    terminal::MarkTerminal(out, terminal.TerminalSide(), false);
    FixedClock clock;  // stands still: the lines change only with the bytes
    {
      ProgressBoard board(out, clock.Function(), ProgressBoard::Redraws::OnCall);
      std::vector<Progress*> lines;
      for (std::size_t i = 0; i < 3; ++i) lines.push_back(&board.Begin(i, 4 * kMiB, std::to_string(i) + longName));
      lines[0]->Write(std::string(static_cast<std::size_t>(kMiB), 'x'));
      board.Redraw();
      board.End(*lines[1]);
      lines.push_back(&board.Begin(3, -1, "3.jar"));
      lines[2]->Write(std::string(static_cast<std::size_t>(2 * kMiB), 'x'));
      board.Redraw();
      for (const std::size_t i : {3, 0, 2}) board.End(*lines[i]);
    }
    const std::string text = out.str();
    const std::string context = std::to_string(columns) + " columns";
    // Three running lines redrawn from the first of them.
    EXPECT_NE(text.find("\x1b[2A"), std::string::npos) << context;

    testing::TerminalScreen screen(columns);
    screen.Feed(text);
    EXPECT_EQ(screen.Wraps(), 0) << context;
    const std::vector<std::string> rows = screen.Rows();
    ASSERT_EQ(rows.size(), 4u) << context << ":\n" << text;
    EXPECT_TRUE(rows[0].starts_with("1a-")) << rows[0];
    EXPECT_NE(rows[0].find("   0.00%"), std::string::npos) << rows[0];
    EXPECT_TRUE(rows[1].starts_with("Downloading... 0.00 MiB")) << rows[1];
    EXPECT_TRUE(rows[2].starts_with("0a-")) << rows[2];
    EXPECT_NE(rows[2].find("  25.00%"), std::string::npos) << rows[2];
    EXPECT_TRUE(rows[3].starts_with("2a-")) << rows[3];
    EXPECT_NE(rows[3].find("  50.00%"), std::string::npos) << rows[3];
    for (const std::string& row : rows) EXPECT_LE(DisplayWidth(row), columns) << context << ": " << row;
  }
}

TEST(Progress, LineFitsTheTerminal) {
  const std::string longName = "a-library-with-a-rather-long-name-1.21.1-fabric.jar";
  const std::string wideName = "\u6a21\u7ec4\u6a21\u7ec4\u6a21\u7ec4\u6a21\u7ec4\u6a21\u7ec4\u6a21\u7ec4-1.0.jar";
  for (const std::size_t columns : {12, 20, 30, 40, 50, 60, 70, 80, 100, 200}) {
    for (const std::string& name : {std::string(), std::string("a.jar"), longName, wideName}) {
      for (const std::int64_t total : {std::int64_t{-1}, 250 * kMiB}) {
        FixedClock clock;
        Progress progress(total, name, clock.Function());
        progress.Write(std::string(static_cast<std::size_t>(3 * kMiB), 'x'));
        clock.now += 1s;
        const std::string full = progress.Line(std::nullopt);
        const std::string line = progress.Line(columns);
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
  FixedClock clock;
  Progress progress(2 * kMiB, "a-library-with-a-rather-long-name-1.21.1-fabric.jar", clock.Function());
  progress.Write(std::string(static_cast<std::size_t>(kMiB), 'x'));
  clock.now += 1s;
  // The name at its shortest that keeps the speed would leave too little of
  // it: the speed goes, and the name takes the room.
  EXPECT_EQ(progress.Line(80), "a-library-w\u2026fabric.jar [" + bar(15) + "]  50.00%  1.00 / 2.00 MiB");
}

}  // namespace
}  // namespace lumvex::downloader
