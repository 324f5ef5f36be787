#include "downloader/progress.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>

#include "base/display_width.h"
#include "base/terminal_stream.h"

namespace lumvex::downloader {

namespace {

constexpr int kBarWidth = 30;
constexpr std::string_view kFilledCell = "\u2588";
constexpr std::string_view kEmptyCell = "\u2591";
constexpr double kMiB = 9.5367431640625e-7;  // 2^-20
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// The fewest columns a shortened file name keeps before the speed goes.
constexpr std::size_t kMinNameColumns = 16;
constexpr int kMinBarWidth = 10;

std::string bar(double ratio, int width) {
  const int filled = std::clamp(static_cast<int>(ratio * width), 0, width);
  std::string cells;
  cells.reserve(static_cast<std::size_t>(width) * kFilledCell.size());
  for (int i = 0; i < width; ++i) cells += i < filled ? kFilledCell : kEmptyCell;
  return cells;
}

// The parts of the line of a download of known size.
struct KnownSizeLine {
  std::string name;  // may be empty
  double ratio = 0;
  std::string percent;
  std::string sizes;
  std::string speed;

  std::string render(std::string_view shownName, int barWidth, bool withSizes, bool withSpeed) const {
    std::string line = shownName.empty() ? "" : std::string(shownName) + " ";
    line += fmt::format("[{}] {}", bar(ratio, barWidth), percent);
    if (withSizes) line += "  " + sizes;
    if (withSpeed) line += "  " + speed;
    return line;
  }

  // The whole line when it fits in `columns`; otherwise, in this order, the
  // name shortened, the speed dropped, the bar narrowed, the sizes dropped,
  // the name dropped, and the rest cut.
  std::string fitted(std::size_t columns) const {
    const std::string full = render(name, kBarWidth, true, true);
    if (DisplayWidth(full) <= columns) return full;
    struct Layout {
      bool withName, withSizes, withSpeed;
      int minBar;
    };
    constexpr Layout kLayouts[] = {{true, true, true, kBarWidth},
                                   {true, true, false, kBarWidth},
                                   {true, true, false, kMinBarWidth},
                                   {true, false, false, kMinBarWidth},
                                   {false, false, false, kMinBarWidth}};
    const std::size_t nameColumns = DisplayWidth(name);
    for (const Layout& layout : kLayouts) {
      const std::size_t fixed = DisplayWidth(render("", 0, layout.withSizes, layout.withSpeed));
      if (fixed > columns) continue;
      const std::size_t room = columns - fixed;
      const bool named = layout.withName && nameColumns > 0;
      const std::size_t nameNeed = named ? std::min(nameColumns, kMinNameColumns) + 1 : 0;
      if (room < static_cast<std::size_t>(layout.minBar) + nameNeed) continue;
      const int barWidth = static_cast<int>(std::min<std::size_t>(kBarWidth, room - nameNeed));
      const std::string shownName = named ? ShortenMiddle(name, room - static_cast<std::size_t>(barWidth) - 1) : "";
      return render(shownName, barWidth, layout.withSizes, layout.withSpeed);
    }
    return std::string(LeadingColumns(render("", kMinBarWidth, false, false), columns));
  }
};

// The line of a download of unknown size: the speed goes first, then the
// rest is cut.
std::string unknownSizeLine(const std::string& amount, const std::string& speed, std::optional<std::size_t> columns) {
  std::string line = "Downloading... " + amount + "  " + speed;
  if (!columns || DisplayWidth(line) <= *columns) return line;
  line = "Downloading... " + amount;
  return std::string(LeadingColumns(line, *columns));
}

}  // namespace

Progress::Progress(std::int64_t total, std::string name, NowFunction now)
    : now_(std::move(now)), startedAt_(now_()), name_(std::move(name)), total_(total) {}

void Progress::Write(std::string_view bytes) {
  std::lock_guard lock(mu_);
  downloaded_ += static_cast<std::int64_t>(bytes.size());
}

std::string Progress::Line(std::optional<std::size_t> columns) {
  std::int64_t downloaded = 0;
  std::int64_t total = 0;
  {
    std::lock_guard lock(mu_);
    downloaded = downloaded_;
    total = total_;
  }
  const double elapsed = std::chrono::duration<double>(now_() - startedAt_).count();
  // With no measurable time behind it the speed is unknown; show 0 rather
  // than inf or nan.
  const double speed = elapsed > 0 ? static_cast<double>(downloaded) / elapsed * kMiB : 0.0;
  const double downloadedMiB = static_cast<double>(downloaded) * kMiB;
  const std::string speedText = fmt::sprintf("%.2f MiB/s", speed);
  if (total < 1) return unknownSizeLine(fmt::sprintf("%.2f MiB", downloadedMiB), speedText, columns);

  KnownSizeLine parts;
  parts.name = name_;
  parts.ratio = static_cast<double>(downloaded) / static_cast<double>(total);
  parts.percent = fmt::sprintf("%6.2f%%", parts.ratio * 100);
  parts.sizes = fmt::sprintf("%.2f / %.2f MiB", downloadedMiB, static_cast<double>(total) * kMiB);
  parts.speed = speedText;
  return columns ? parts.fitted(*columns) : parts.render(name_, kBarWidth, true, true);
}

ProgressBoard::ProgressBoard(std::ostream& out, Progress::NowFunction now, Redraws redraws)
    : out_(out), now_(std::move(now)), onTerminal_(terminal::CanMoveCursorOf(out)) {
  if (onTerminal_ && redraws == Redraws::Periodic) thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

Progress& ProgressBoard::Begin(std::size_t position, std::int64_t total, std::string name) {
  std::lock_guard lock(mu_);
  running_.push_back({.position = position, .progress = std::make_unique<Progress>(total, std::move(name), now_)});
  return *running_.back().progress;
}

void ProgressBoard::End(Progress& progress) {
  std::lock_guard lock(mu_);
  const auto line = std::ranges::find(running_, &progress, [](const Line& l) { return l.progress.get(); });
  if (line == running_.end()) return;
  if (onTerminal_) {
    std::string ended = progress.Line(terminal::ColumnsOf(out_));
    running_.erase(line);
    drawLocked(std::move(ended), false);
    return;
  }
  finished_[line->position].text += fmt::format("\r{}\n", progress.Line(std::nullopt));
  running_.erase(line);
}

void ProgressBoard::Over(std::size_t position, bool failed) {
  if (onTerminal_) return;
  std::lock_guard lock(mu_);
  Finished& finished = finished_[position];
  finished.over = true;
  finished.failed = failed;
  writeFinishedLocked();
}

void ProgressBoard::Redraw() {
  if (!onTerminal_) return;
  std::lock_guard lock(mu_);
  drawLocked(std::nullopt, true);
}

void ProgressBoard::run(std::stop_token stop) {
  auto nextTick = Progress::Clock::now() + kRedrawInterval;
  std::unique_lock lock(mu_);
  for (;;) {
    // Returns at the tick or as soon as a stop is requested.
    wake_.wait_until(lock, stop, nextTick, [] { return false; });
    if (stop.stop_requested()) return;
    drawLocked(std::nullopt, true);
    // Like a ticker, skip the ticks a slow redraw missed instead of bunching them.
    const auto now = Progress::Clock::now();
    nextTick += kRedrawInterval;
    if (nextTick <= now) nextTick = now + kRedrawInterval;
  }
}

void ProgressBoard::drawLocked(std::optional<std::string> ended, bool addNew) {
  const std::optional<std::size_t> columns = terminal::ColumnsOf(out_);
  std::vector<std::string> rows;
  if (ended) rows.push_back(*std::move(ended));
  const std::size_t endedRows = rows.size();
  for (Line& line : running_) {
    if (addNew) line.onScreen = true;
    if (line.onScreen) rows.push_back(line.progress->Line(columns));
  }
  if (rows.empty()) return;

  // Up to the first row of the running lines; every row is drawn from its
  // first column, and blanks cover what a longer line there left.
  std::string text = rowWidths_.size() > 1 ? terminal::CursorUpOf(out_, rowWidths_.size() - 1) : "";
  std::vector<std::size_t> widths;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text += '\n';
    const std::size_t width = DisplayWidth(rows[i]);
    std::size_t covered = i < rowWidths_.size() ? rowWidths_[i] : 0;
    if (columns) covered = std::min(covered, *columns);
    text += '\r' + rows[i] + std::string(covered > width ? covered - width : 0, ' ');
    widths.push_back(width);
  }
  // Ended lines stay where they are drawn; the cursor stays at the end of
  // the last running line, or below the ended lines when none runs.
  if (rows.size() == endedRows) text += '\n';
  rowWidths_.assign(widths.begin() + static_cast<std::ptrdiff_t>(endedRows), widths.end());
  writeLocked(text);
}

void ProgressBoard::writeFinishedLocked() {
  while (!closed_) {
    const auto next = finished_.find(nextPosition_);
    if (next == finished_.end() || !next->second.over) return;
    writeLocked(next->second.text);
    closed_ = next->second.failed;
    finished_.erase(next);
    ++nextPosition_;
  }
}

void ProgressBoard::writeLocked(std::string_view text) {
  if (!(out_ << text << std::flush)) outputFailed_.store(true);
}

}  // namespace lumvex::downloader
