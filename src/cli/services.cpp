#include "cli/command.h"

namespace lumvex::cli {

Result<modrinth::Client*> Services::Client() {
  if (!client_) {
    LUMVEX_TRY_ASSIGN(modrinth::Client client, modrinth::NewClient(options_.api));
    client_.emplace(std::move(client));
  }
  return &*client_;
}

downloader::HTTPClient& Services::Downloads() {
  if (!downloads_) downloads_.emplace();
  return *downloads_;
}

}  // namespace lumvex::cli
