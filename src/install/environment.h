#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string_view>

#include "downloader/cache.h"
#include "http/transport.h"
#include "modrinth/client.h"
#include "prompt/console.h"

namespace lumvex::install {

// How far a file may grow whose size nobody published (a pack's
// "fileSize": 0): what a whole pack may unpack to.
inline constexpr std::int64_t kUnknownFileSizeLimit = std::int64_t{2} << 30;

// What an install run works with: the command's cancellation token, the
// console, the shared API client, the transport the downloads go through,
// the user's download cache (none when it is bypassed) and whether the run
// may connect to nothing.
struct Environment {
  std::stop_token stop;
  prompt::Console& console;
  modrinth::Client& client;
  http::Transport& transport;
  // A file lumvex did not install may be replaced without a question's
  // yes (--force); it is kept aside all the same.
  bool force = false;
  // Whether the run checks what the jars declare before they go in.
  bool checkJars = false;
  // Where a redirect of a download may lead, besides what the transport
  // allows every request; none: anywhere.
  std::function<Result<void>(std::string_view url)> checkDownloadRedirect;
  // What bounds the download of a file whose size is not known (a pack's
  // "fileSize": 0); 0: a size of 0 is a limit like any other.
  std::int64_t unknownSizeLimit = 0;
  const downloader::Cache* cache = nullptr;
  bool offline = false;
};

}  // namespace lumvex::install
