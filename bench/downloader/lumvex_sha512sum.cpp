// Prints "DIGEST  FILE" for each file, like sha512sum, through the
// downloader's streaming digest. For timing against sha512sum.
#include <iostream>

#include "downloader/sha512.h"

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const auto digest = lumvex::downloader::SHA512(argv[i]);
    if (!digest) {
      std::cerr << "lumvex_sha512sum: " << digest.error().Message() << '\n';
      status = 1;
      continue;
    }
    std::cout << *digest << "  " << argv[i] << '\n';
  }
  return status;
}
