#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <streambuf>
#include <string>
#include <thread>

namespace lumvex::prompt {

// One line on a terminal that says what the program waits for, such as
// "Resolving dependencies: 12 projects". It appears once a wait has lasted
// kDelay, follows its text as it changes, and is erased before any other
// output, so what stays on the screen is what would be there without it.
// After other output it comes back with its next text, once that output
// has ended its line.
class StatusLine {
 public:
  static constexpr std::chrono::milliseconds kDelay{300};

  // Draws on `terminal`, fitted to the width `columns` gives at each draw.
  StatusLine(std::streambuf& terminal, std::function<std::optional<std::size_t>()> columns);
  // Erases the line if it is shown.
  ~StatusLine();
  StatusLine(const StatusLine&) = delete;
  StatusLine& operator=(const StatusLine&) = delete;

  // The terminal's width, when it tells.
  std::optional<std::size_t> Columns() const { return columns_(); }

  // Sets the text; a wait that had not begun begins now.
  void Show(std::string text);
  // Erases the line and ends the wait.
  void Clear();

  // A stream buffer that writes to `target` and erases the line before
  // anything passes through it. Every stream that reaches the terminal
  // goes through one.
  std::unique_ptr<std::streambuf> Guard(std::streambuf& target);

 private:
  class GuardBuffer;

  void run(std::stop_token stop);
  // Under mu_.
  void eraseLocked();
  void afterOutputLocked(bool atLineStart);

  std::streambuf& terminal_;
  std::function<std::optional<std::size_t>()> columns_;
  std::mutex mu_;
  std::condition_variable_any wake_;
  std::string text_;
  bool waiting_ = false;
  bool changed_ = false;     // text_ not drawn yet
  bool drawn_ = false;       // the line is on the screen
  bool atLineStart_ = true;  // other output ended with a line feed
  std::chrono::steady_clock::time_point shownFrom_;
  std::jthread thread_;
};

// Shows a status for as long as the scope lives; the console's status line
// is cleared when it ends.
class StatusScope {
 public:
  StatusScope(StatusLine* line, std::string text) : line_(line) { Update(std::move(text)); }
  ~StatusScope() {
    if (line_ != nullptr) line_->Clear();
  }
  StatusScope(const StatusScope&) = delete;
  StatusScope& operator=(const StatusScope&) = delete;

  void Update(std::string text) {
    if (line_ != nullptr) line_->Show(std::move(text));
  }

 private:
  StatusLine* line_;
};

}  // namespace lumvex::prompt
