#include "downloader/progress.h"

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
    line += "[" + bar(ratio, barWidth) + "] " + percent;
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

Progress::Progress(std::int64_t total, std::ostream& out, NowFunction now)
    : out_(out), now_(std::move(now)), startedAt_(now_()), total_(total) {}

void Progress::Write(std::string_view bytes) {
  std::lock_guard lock(mu_);
  downloaded_ += static_cast<std::int64_t>(bytes.size());
}

void Progress::Render() {
  std::int64_t downloaded = 0;
  std::int64_t total = 0;
  {
    std::lock_guard lock(mu_);
    downloaded = downloaded_;
    total = total_;
  }
  if (!(out_ << line(downloaded, total, terminal::ColumnsOf(out_)) << std::flush)) outputFailed_.store(true);
}

bool Progress::Redraws() { return terminal::WritesToTerminal(out_); }

void Progress::EndLine() {
  if (!(out_ << '\n' << std::flush)) outputFailed_.store(true);
}

std::string Progress::line(std::int64_t downloaded, std::int64_t total, std::optional<std::size_t> columns) const {
  const double elapsed = std::chrono::duration<double>(now_() - startedAt_).count();
  // With no measurable time behind it the speed is unknown; show 0 rather
  // than inf or nan.
  const double speed = elapsed > 0 ? static_cast<double>(downloaded) / elapsed * kMiB : 0.0;
  const double downloadedMiB = static_cast<double>(downloaded) * kMiB;
  const std::string speedText = fmt::sprintf("%.2f MiB/s", speed);
  if (total < 1) return "\r" + unknownSizeLine(fmt::sprintf("%.2f MiB", downloadedMiB), speedText, columns);

  KnownSizeLine parts;
  parts.name = name_;
  parts.ratio = static_cast<double>(downloaded) / static_cast<double>(total);
  parts.percent = fmt::sprintf("%6.2f%%", parts.ratio * 100);
  parts.sizes = fmt::sprintf("%.2f / %.2f MiB", downloadedMiB, static_cast<double>(total) * kMiB);
  parts.speed = speedText;
  return "\r" + (columns ? parts.fitted(*columns) : parts.render(name_, kBarWidth, true, true));
}

ProgressRenderer::ProgressRenderer(Progress& progress) : progress_(progress) {
  // Only a terminal shows redraws; elsewhere each download leaves its final
  // line alone.
  if (progress_.Redraws()) thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

ProgressRenderer::~ProgressRenderer() = default;  // the jthread requests stop and joins

void ProgressRenderer::run(std::stop_token stop) {
  auto nextTick = Progress::Clock::now() + kRedrawInterval;
  std::unique_lock lock(mu_);
  for (;;) {
    // Returns at the tick or as soon as a stop is requested.
    wake_.wait_until(lock, stop, nextTick, [] { return false; });
    if (stop.stop_requested()) return;
    progress_.Render();
    // Like a ticker, skip the ticks a slow redraw missed instead of bunching them.
    const auto now = Progress::Clock::now();
    nextTick += kRedrawInterval;
    if (nextTick <= now) nextTick = now + kRedrawInterval;
  }
}

void ProgressRenderer::Finish() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
  progress_.Render();
  progress_.EndLine();
}

}  // namespace lumvex::downloader
