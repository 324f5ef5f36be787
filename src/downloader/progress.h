#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

namespace lumvex::downloader {

// The byte counter and console line of one download. The copying thread
// counts bytes with Write() while a ProgressRenderer redraws the line; only
// the counters are shared, under the record's lock.
class Progress {
 public:
  using Clock = std::chrono::steady_clock;
  // Where the record reads the time; tests pass a fixed clock.
  using NowFunction = std::function<Clock::time_point()>;

  // `total` is the announced size in bytes, -1 when unknown. The start time
  // is taken from `now` here.
  Progress(std::int64_t total, std::ostream& out, NowFunction now = Clock::now);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Sets the label shown before the bar. Call before rendering starts.
  void Name(std::string label) { name_ = std::move(label); }

  // Counts the bytes; their content is not looked at.
  void Write(std::string_view bytes);

  // Draws the current line over the previous one: a carriage return first,
  // no line feed. On a terminal the line is cut to its width.
  void Render();
  // Whether the line is redrawn while the download runs: only on a
  // terminal.
  bool Redraws();
  // Ends the line, so the next output starts on a new one.
  void EndLine();
  // Whether drawing failed: the output is closed (a pipe whose reader went
  // away) or full.
  bool OutputFailed() const { return outputFailed_.load(); }

 private:
  // The line to draw; fitted to `columns` when given.
  std::string line(std::int64_t downloaded, std::int64_t total, std::optional<std::size_t> columns) const;

  std::ostream& out_;
  NowFunction now_;
  Clock::time_point startedAt_;
  std::string name_;
  std::mutex mu_;  // guards total_ and downloaded_ only
  std::int64_t total_;
  std::int64_t downloaded_ = 0;
  std::atomic<bool> outputFailed_{false};
};

// Redraws a Progress line every 100 ms on a second thread until stopped,
// when the line goes to a terminal. It does not draw at its start, so a
// short download, and every download whose output is no terminal, shows
// only the final line that Finish() draws.
class ProgressRenderer {
 public:
  explicit ProgressRenderer(Progress& progress);
  // Stops the thread if Finish() was not called; draws nothing more.
  ~ProgressRenderer();
  ProgressRenderer(const ProgressRenderer&) = delete;
  ProgressRenderer& operator=(const ProgressRenderer&) = delete;

  // Stops the thread and waits for it, draws the final line and ends it
  // with a line feed.
  void Finish();

 private:
  void run(std::stop_token stop);

  Progress& progress_;
  std::mutex mu_;
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace lumvex::downloader
