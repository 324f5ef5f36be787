#include "cli/command.h"

namespace lumvex::cli {

Result<modrinth::Client*> Services::Client() {
  if (!client_) {
    modrinth::ClientOptions api = options_.api;
    api.notice = [&console = console_](const std::string& line) {
      console.Out() << line << '\n';
      console.Out().flush();
    };
    LUMVEX_TRY_ASSIGN(modrinth::Client client, modrinth::NewClient(std::move(api)));
    client_.emplace(std::move(client));
  }
  return &*client_;
}

downloader::HTTPClient& Services::Downloads() {
  if (!downloads_) downloads_.emplace();
  return *downloads_;
}

}  // namespace lumvex::cli
