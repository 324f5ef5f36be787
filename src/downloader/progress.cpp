#include "downloader/progress.h"

#include <fmt/printf.h>

#include <algorithm>

namespace lumvex::downloader {

namespace {

constexpr int kBarWidth = 30;
constexpr std::string_view kFilledCell = "\u2588";
constexpr std::string_view kEmptyCell = "\u2591";
constexpr double kMiB = 9.5367431640625e-7;  // 2^-20
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string bar(double ratio) {
  const int filled = std::clamp(static_cast<int>(ratio * kBarWidth), 0, kBarWidth);
  std::string cells;
  cells.reserve(kBarWidth * kFilledCell.size());
  for (int i = 0; i < kBarWidth; ++i) cells += i < filled ? kFilledCell : kEmptyCell;
  return cells;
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
  if (!(out_ << line(downloaded, total) << std::flush)) outputFailed_.store(true);
}

void Progress::EndLine() {
  if (!(out_ << '\n' << std::flush)) outputFailed_.store(true);
}

std::string Progress::line(std::int64_t downloaded, std::int64_t total) const {
  const double elapsed = std::chrono::duration<double>(now_() - startedAt_).count();
  // With no measurable time behind it the speed is unknown; show 0 rather
  // than inf or nan.
  const double speed = elapsed > 0 ? static_cast<double>(downloaded) / elapsed * kMiB : 0.0;
  const double downloadedMiB = static_cast<double>(downloaded) * kMiB;
  if (total < 1) return fmt::sprintf("\rDownloading... %.2f MiB  %.2f MiB/s", downloadedMiB, speed);

  const double ratio = static_cast<double>(downloaded) / static_cast<double>(total);
  const double totalMiB = static_cast<double>(total) * kMiB;
  if (name_.empty()) {
    return fmt::sprintf("\r[%s] %6.2f%%  %.2f / %.2f MiB  %.2f MiB/s", bar(ratio), ratio * 100, downloadedMiB, totalMiB,
                        speed);
  }
  return fmt::sprintf("\r%s [%s] %6.2f%%  %.2f / %.2f MiB  %.2f MiB/s", name_, bar(ratio), ratio * 100, downloadedMiB,
                      totalMiB, speed);
}

ProgressRenderer::ProgressRenderer(Progress& progress)
    : progress_(progress), thread_([this](std::stop_token stop) { run(stop); }) {}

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
