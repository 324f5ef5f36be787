#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "downloader/progress.h"
#include "downloader/sha512.h"

namespace lumvex::downloader {
namespace {

// Hashing one chunk of the copy loop; bytes/s is the digest's throughput.
void BM_SHA512Update(benchmark::State& state) {
  const std::string chunk(static_cast<std::size_t>(state.range(0)), 'x');
  SHA512Hasher hasher;
  for (auto _ : state) hasher.Update(chunk);
  benchmark::DoNotOptimize(hasher.HexDigest());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SHA512Update)->Arg(32 * 1024)->Arg(1024 * 1024);

// The cost Write adds to every chunk: one locked addition.
void BM_ProgressWrite(benchmark::State& state) {
  Progress progress(-1, "a.jar");
  const std::string chunk(32 * 1024, 'x');
  for (auto _ : state) progress.Write(chunk);
}
BENCHMARK(BM_ProgressWrite);

// The same through the board that draws the line, as during a download.
void BM_ProgressWriteOnTheBoard(benchmark::State& state) {
  std::ostringstream out;
  ProgressBoard board(out);
  Progress& progress = board.Begin(0, -1, "a.jar");
  const std::string chunk(32 * 1024, 'x');
  for (auto _ : state) progress.Write(chunk);
  board.End(progress);
}
BENCHMARK(BM_ProgressWriteOnTheBoard);

// One line made for an 80-column terminal: what each line of a 100 ms
// redraw costs.
void BM_ProgressLine(benchmark::State& state) {
  Progress progress(64 * 1024 * 1024, "fabric-api-0.92.2+1.20.1.jar");
  progress.Write(std::string(1024 * 1024, 'x'));
  for (auto _ : state) benchmark::DoNotOptimize(progress.Line(80));
}
BENCHMARK(BM_ProgressLine);

}  // namespace
}  // namespace lumvex::downloader
