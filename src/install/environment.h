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
  // A file lumvex did not install may be replaced without a question's
  // yes (--force); it is kept aside all the same.
  bool force = false;
};

}  // namespace lumvex::install
