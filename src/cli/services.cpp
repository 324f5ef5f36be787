/*
 * Builds the HTTP transport and the API client on first use and keeps them for later calls.
 * Callers get pointers to objects that Services owns.
 */
#include "cli/command.h"

namespace lumvex::cli {

Result<modrinth::Client*> Services::Client() {
  if (!client_) {
    modrinth::ClientOptions api = options_.api;
    LUMVEX_TRY(Transport());
    api.transport = transport_;
    // The console is captured by reference, so it must outlive the client.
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
  }
  return transport_.get();
}

}  // namespace lumvex::cli
