#pragma once

#include <stop_token>

#include "downloader/cache.h"
#include "http/transport.h"
#include "modrinth/client.h"
#include "prompt/console.h"

namespace lumvex::install {

// What an install run works with: the command's cancellation token, the
// console, the shared API client, the transport the downloads go through,
// the user's download cache (none when it is bypassed) and whether the run
// may connect to nothing.
struct Environment {
  std::stop_token stop;
  prompt::Console& console;
  modrinth::Client& client;
  http::Transport& transport;
  const downloader::Cache* cache = nullptr;
  bool offline = false;
};

}  // namespace lumvex::install
