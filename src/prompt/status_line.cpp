/*
 * Draws the status line from a background thread and keeps it apart from other output. Show stores
 * a text and wakes the thread, which draws it once the delay has passed and the cursor is at the
 * start of a line. Other writers go through GuardBuffer, which under the same mutex erases the
 * line, forwards the bytes and notes whether they ended in a line feed.
 */
#include "prompt/status_line.h"

#include <string_view>

#include "base/display_width.h"

namespace lumvex::prompt {
namespace {

// Back to the first column and clear to the end of the line.
constexpr std::string_view kErase = "\r\x1b[K";

void put(std::streambuf& buffer, std::string_view text) {
  buffer.sputn(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

// Unbuffered, so every write reaches the status line's lock at once.
class StatusLine::GuardBuffer : public std::streambuf {
 public:
  GuardBuffer(StatusLine& line, std::streambuf& target) : line_(line), target_(target) {}

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    // The look at the last byte below needs at least one.
    if (count <= 0) return 0;
    std::lock_guard lock(line_.mu_);
    line_.eraseLocked();
    const std::streamsize written = target_.sputn(data, count);
    line_.afterOutputLocked(data[count - 1] == '\n');
    return written;
  }

  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

  int sync() override {
    std::lock_guard lock(line_.mu_);
    return target_.pubsync();
  }

 private:
  StatusLine& line_;
  std::streambuf& target_;
};

// The thread is the last member, so run starts after the mutex, the condition and the flags it
// uses exist.
StatusLine::StatusLine(std::streambuf& terminal, std::function<std::optional<std::size_t>()> columns)
    : terminal_(terminal), columns_(std::move(columns)), thread_([this](std::stop_token stop) { run(stop); }) {}

StatusLine::~StatusLine() {
  // Joined before mu_ is taken, since run needs the mutex to leave its wait; after the join
  // nothing can draw the line again.
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mu_);
  eraseLocked();
}

void StatusLine::Show(std::string text) {
  std::lock_guard lock(mu_);
  // Later texts of one wait keep its start: texts at 0 and 250 ms lead to a first draw at 300 ms,
  // not at 550.
  if (!waiting_) shownFrom_ = std::chrono::steady_clock::now();
  waiting_ = true;
  text_ = std::move(text);
  changed_ = true;
  wake_.notify_all();
}

void StatusLine::Clear() {
  std::lock_guard lock(mu_);
  eraseLocked();
  waiting_ = false;
  changed_ = false;
}

std::unique_ptr<std::streambuf> StatusLine::Guard(std::streambuf& target) {
  return std::make_unique<GuardBuffer>(*this, target);
}

void StatusLine::eraseLocked() {
  if (!drawn_) return;
  put(terminal_, kErase);
  terminal_.pubsync();
  drawn_ = false;
}

// An unfinished line, such as a question's label, holds drawing back, because the carriage return
// and clear would wipe it out.
void StatusLine::afterOutputLocked(bool atLineStart) {
  atLineStart_ = atLineStart;
  if (atLineStart_) wake_.notify_all();
}

void StatusLine::run(std::stop_token stop) {
  std::unique_lock lock(mu_);
  while (!stop.stop_requested()) {
    const bool due = waiting_ && changed_ && atLineStart_;
    if (!due) {
      wake_.wait(lock, stop, [&] { return waiting_ && changed_ && atLineStart_; });
      continue;
    }
    const auto drawAt = shownFrom_ + kDelay;
    if (std::chrono::steady_clock::now() < drawAt) {
      // Woken early by a new text, a clear or a stop: look again.
      wake_.wait_until(lock, stop, drawAt, [] { return false; });
      continue;
    }
    std::string line(text_);
    // One column stays free, so 80 columns hold 79 of text. A full row could wrap, and kErase
    // clears only one row.
    if (const auto columns = columns_(); columns && *columns > 0) line = LeadingColumns(text_, *columns - 1);
    put(terminal_, "\r" + line + "\x1b[K");
    terminal_.pubsync();
    drawn_ = true;
    changed_ = false;
  }
}

}  // namespace lumvex::prompt
