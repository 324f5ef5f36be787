#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lumvex::downloader {

// The byte counter and console line of one download. The copying thread
// counts bytes with Write() while the board draws the line; only the
// counters are shared, under the record's lock.
class Progress {
 public:
  using Clock = std::chrono::steady_clock;
  // Where the record reads the time; tests pass a fixed clock.
  using NowFunction = std::function<Clock::time_point()>;

  // `total` is the announced size in bytes, -1 when unknown; `name` is shown
  // before the bar. The start time is taken from `now` here.
  Progress(std::int64_t total, std::string name, NowFunction now = Clock::now);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Counts the bytes; their content is not looked at.
  void Write(std::string_view bytes);

  // The line as it stands, without a line break: cut to `columns` when
  // given, the whole line otherwise.
  std::string Line(std::optional<std::size_t> columns);

 private:
  NowFunction now_;
  Clock::time_point startedAt_;
  std::string name_;
  std::mutex mu_;  // guards total_ and downloaded_ only
  std::int64_t total_;
  std::int64_t downloaded_ = 0;
};

// The progress lines of the downloads of one run on one output. On a
// terminal the running downloads have one line each, redrawn in place every
// 100 ms; a line that ends is drawn a last time and stays, and the running
// ones go on below it. A line is first drawn at a redraw, so a download
// shorter than that shows only its final line. Lines are cut to the
// terminal's width and never wrap. Elsewhere, and on a console that cannot
// move its cursor, nothing is redrawn: each download writes its final lines
// once, in the order of the downloads' positions, so the output is the same
// whatever order they end in.
class ProgressBoard {
 public:
  // On a terminal: redrawn every 100 ms by a thread of the board's own, or
  // only when Redraw() is called (tests, which then need no waiting).
  enum class Redraws { Periodic, OnCall };

  explicit ProgressBoard(std::ostream& out, Progress::NowFunction now = Progress::Clock::now,
                         Redraws redraws = Redraws::Periodic);
  ProgressBoard(const ProgressBoard&) = delete;
  ProgressBoard& operator=(const ProgressBoard&) = delete;

  // A new line for the download at `position`: one for each attempt. Lives
  // until End().
  Progress& Begin(std::size_t position, std::int64_t total, std::string name);
  // Draws the line a last time and ends it. It is written when its
  // position's turn comes: at once on a terminal; elsewhere once every
  // download before it is over.
  void End(Progress& line);
  // The download at `position` is over, staged or failed. Elsewhere than on
  // a terminal, no line of a later position is written after one that
  // failed, as a run that stopped there would not have written it.
  void Over(std::size_t position, bool failed);
  // On a terminal: draws the running lines now, as a periodic redraw does.
  void Redraw();
  // Whether drawing failed: the output is closed (a pipe whose reader went
  // away) or full.
  bool OutputFailed() const { return outputFailed_.load(); }

 private:
  struct Line {
    std::size_t position;
    std::unique_ptr<Progress> progress;
    bool onScreen = false;  // on a terminal: drawn at a redraw
  };
  // Elsewhere than on a terminal: the final lines of one position.
  struct Finished {
    std::string text;
    bool over = false;
    bool failed = false;
  };

  void run(std::stop_token stop);
  // Under mu_. Draws, from the top of the running lines on the screen, the
  // final line of one that `ended` when given, and below it the running
  // lines on the screen; with `addNew`, those not on it yet too.
  void drawLocked(std::optional<std::string> ended, bool addNew);
  // Under mu_. Writes the final lines of each position whose turn has come.
  void writeFinishedLocked();
  void writeLocked(std::string_view text);

  std::ostream& out_;
  Progress::NowFunction now_;
  // On a terminal that can move its cursor: lines are redrawn in place.
  const bool onTerminal_;
  std::mutex mu_;
  std::condition_variable_any wake_;
  std::vector<Line> running_;  // in the order they began
  // On a terminal: the widths of the rows of running lines on the screen,
  // whose last row holds the cursor.
  std::vector<std::size_t> rowWidths_;
  // Elsewhere: the final lines by position, the next position to write,
  // and whether a failed position has been written.
  std::map<std::size_t, Finished> finished_;
  std::size_t nextPosition_ = 0;
  bool closed_ = false;
  std::atomic<bool> outputFailed_{false};
  std::jthread thread_;  // last: stops and joins before the rest goes
};

}  // namespace lumvex::downloader
