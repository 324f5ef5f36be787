// Stages one download and commits it, then prints the elapsed seconds on
// standard output; the progress line goes to standard error. For timing
// whole downloads from scripts:
//   bench_stage URL DESTINATION [EXPECTED_SHA512]
#include <chrono>
#include <iostream>
#include <vector>

#include <fmt/format.h>

#include "downloader/stage.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: bench_stage URL DESTINATION [EXPECTED_SHA512]\n";
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  auto transport = lumvex::http::Transport::Create();
  if (!transport) {
    std::cerr << "bench_stage: " << transport.error().Message() << '\n';
    return 1;
  }
  const std::vector<lumvex::downloader::Download> download{
      {.url = argv[1], .destination = argv[2], .expectedSHA512 = argc == 4 ? argv[3] : ""}};
  auto staged = lumvex::downloader::StageAll({}, **transport, download, std::cerr);
  if (!staged) {
    std::cerr << "bench_stage: " << staged.error().Message() << '\n';
    return 1;
  }
  if (auto committed = staged->front().TakeFile().CommitOver(staged->front().Path); !committed) {
    std::cerr << "bench_stage: " << committed.error().Message() << '\n';
    return 1;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  std::cout << fmt::format("{:.3f}\n", elapsed.count());
  return 0;
}
