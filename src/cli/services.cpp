/*
 * Builds the network client, its transport and the download cache when a command first asks for
 * them, and keeps them for later calls.
 */
#include "cli/command.h"

namespace lumvex::cli {

Result<modrinth::Client*> Services::Client() {
  if (!client_) {
    modrinth::ClientOptions api = options_.api;
    // Must come before the next line, which copies the pointer this call fills. Client and direct
    // downloads then share one transport, and with it the offline switch.
    LUMVEX_TRY(Transport());
    api.transport = transport_;
    api.notice = [&console = console_](const std::string& line) {
      console.Out() << line << '\n';
      console.Out().flush();
    };
    LUMVEX_TRY_ASSIGN(modrinth::Client client, modrinth::NewClient(std::move(api)));
    client_.emplace(std::move(client));
  }
  return &*client_;
}

Result<http::Transport*> Services::Transport() {
  if (!transport_) {
    LUMVEX_TRY_ASSIGN(transport_, http::Transport::Create());
    if (offline_) transport_->GoOffline();
  }
  return transport_.get();
}

const downloader::Cache* Services::Cache() {
  if (!useCache_) return nullptr;
  if (!cache_) {
    // Without a known place the run goes on as one without a cache.
    auto users = downloader::Cache::OpenUsers();
    if (!users) {
      // Remembered, so later calls return null at once.
      useCache_ = false;
      return nullptr;
    }
    cache_.emplace(std::move(*users));
  }
  return &*cache_;
}

}  // namespace lumvex::cli
