#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "http/transport.h"
#include "modrinth/client.h"
#include "prompt/console.h"

namespace lumvex::cli {

// Settings a command run uses; the defaults come from the build settings,
// tests point them at a fake server.
struct RunOptions {
  modrinth::ClientOptions api;
  std::string webHost;
};

RunOptions DefaultRunOptions();

// The network clients of a run, each made on first use: a command that
// talks to nobody never starts the HTTP machinery.
class Services {
 public:
  Services(const RunOptions& options, prompt::Console& console) : options_(options), console_(console) {}

  // The one API client of the process; its notices go to the console.
  Result<modrinth::Client*> Client();
  // The one HTTP transport of the process: the API client's requests and
  // the downloads share its connections.
  Result<http::Transport*> Transport();

 private:
  const RunOptions& options_;
  prompt::Console& console_;
  std::optional<modrinth::Client> client_;
  std::shared_ptr<http::Transport> transport_;
};

// What a handler works with: the console, the cancellation token of the
// command, the run's settings and clients, and its positional arguments
// (flags removed).
struct CommandContext {
  prompt::Console& console;
  std::stop_token stop;
  const RunOptions& options;
  Services& services;
  std::vector<std::string> args;
};

using Handler = std::function<Result<void>(CommandContext&)>;

// One sub-command: its texts, its rule on positional arguments, an optional
// pre-run check and its handler.
struct Command {
  std::string use;  // first word is the command's name
  std::string shortText;
  std::string longText;
  std::string example;
  std::size_t minArgs = 0;
  // Whether the command writes the project: it then runs alone there.
  bool changesProject = false;
  // Whether the command may ask for confirmation: it then takes -y/--yes.
  bool asks = false;
  Handler preRun;
  Handler run;

  std::string Name() const { return use.substr(0, use.find(' ')); }
};

}  // namespace lumvex::cli
