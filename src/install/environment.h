#pragma once

#include <stop_token>

#include "downloader/http_client.h"
#include "modrinth/client.h"
#include "prompt/console.h"

namespace lumvex::install {

// What an install run works with: the command's cancellation token, the
// console, the shared API client and the separate client for downloads.
struct Environment {
  std::stop_token stop;
  prompt::Console& console;
  modrinth::Client& client;
  downloader::HTTPClient& downloads;
};

}  // namespace lumvex::install
