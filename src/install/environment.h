#pragma once

#include <stop_token>

#include "http/transport.h"
#include "modrinth/client.h"
#include "prompt/console.h"

namespace lumvex::install {

// What an install run works with: the command's cancellation token, the
// console, the shared API client and the transport the downloads go through.
struct Environment {
  std::stop_token stop;
  prompt::Console& console;
  modrinth::Client& client;
  http::Transport& transport;
  // Whether the run checks what the jars declare before they go in.
  bool checkJars = false;
};

}  // namespace lumvex::install
