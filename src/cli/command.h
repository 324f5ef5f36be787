#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "downloader/cache.h"
#include "http/transport.h"
#include "modrinth/client.h"
#include "prompt/console.h"

namespace lumvex::cli {

class Session;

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
  // the downloads share its connections. Offline it sends nothing.
  Result<http::Transport*> Transport();
  // The user's download cache; none when the run bypasses it or no place
  // for it is known.
  const downloader::Cache* Cache();

  // How the command line set up the run: --no-cache, --offline.
  void BypassCache() { useCache_ = false; }
  void GoOffline() { offline_ = true; }
  bool Offline() const { return offline_; }

 private:
  const RunOptions& options_;
  prompt::Console& console_;
  bool useCache_ = true;
  bool offline_ = false;
  std::optional<downloader::Cache> cache_;
  std::optional<modrinth::Client> client_;
  std::shared_ptr<http::Transport> transport_;
};

// The exit codes of the program: 0 done (or declined), 1 a check found
// something, 2 an error.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFindings = 1;
inline constexpr int kExitFailure = 2;

// What a handler works with: the console, the cancellation token of the
// command, the run's settings and clients, the project it works on, and its
// positional arguments (flags removed). A check that found something sets
// `exitCode`.
struct CommandContext {
  prompt::Console& console;
  std::stop_token stop;
  const RunOptions& options;
  Services& services;
  Session& session;
  std::vector<std::string> args;
  // --force: files lumvex did not install may be replaced (kept aside).
  bool force = false;
  int exitCode = kExitDone;
};

using Handler = std::function<Result<void>(CommandContext&)>;

// The words a value can be, for shell completion.
struct Values {
  std::vector<std::string> words;  // a fixed set
  bool commandNames = false;       // the commands of the tree
  bool manifestEntries = false;    // the dependency names of ./lumvex.toml
  // File names, and the folders that lead to them: those ending in "." and
  // this extension, or any file for "*"; none when empty. A view of a
  // literal: a std::string here makes GCC 12's optimiser warn, wrongly,
  // that the command tables' temporaries may hold it uninitialised.
  std::string_view files;
};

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
  // Whether the command may install files: it then takes --no-cache.
  bool fetchesFiles = false;
  // Whether the command can do its work without the network: it then takes
  // --offline.
  bool worksOffline = false;
  Handler preRun;
  Handler run;
  // What the positional arguments are, for completion.
  Values arguments;
  // Flags that take one word of a fixed set, by long name: completion
  // offers the words and any other value is refused.
  std::map<std::string, std::vector<std::string>> flagWords;
  // Flags that take a file name, by long name: the files completion offers,
  // as Values::files says.
  std::map<std::string, std::string> flagFiles;
  // Left out of help and completion: commands the completion scripts call.
  bool hidden = false;
  // Other names the command answers to.
  std::vector<std::string> aliases;

  std::string Name() const { return use.substr(0, use.find(' ')); }
};

}  // namespace lumvex::cli
