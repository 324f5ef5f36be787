/*
 * Runs one command line from arguments to exit code. A fresh command tree is built for each run
 * and executed inside a wrapper that turns errors and exceptions into one report on the console.
 * The report is a JSON document when the console asks for that, else a line of text. A note left
 * on the console during the run follows the error in either form.
 */
#include "cli/run.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include "base/build_info.h"
#include "base/exception_error.h"
#include "base/quote.h"
#include "base/terminal_stream.h"
#include "cli/commands.h"

namespace lumvex::cli {
namespace {

Result<int> executeTree(const std::vector<std::string>& args, prompt::Console& console, const RunOptions& options) {
  CommandTree tree("lumvex", "Lumvex is a minecraft project manager", VersionText());
  RegisterInitCommand(tree);
  RegisterAddCommand(tree);
  RegisterSearchCommand(tree);
  RegisterDoctorCommand(tree);
  RegisterInstallCommand(tree);
  RegisterListCommand(tree);
  RegisterMigrateCommand(tree);
  RegisterExportCommand(tree);
  RegisterImportCommand(tree);
  RegisterOutdatedCommand(tree);
  RegisterRemoveCommand(tree);
  RegisterDisableCommand(tree);
  RegisterEnableCommand(tree);
  RegisterSyncCommand(tree);
  RegisterUpdateCommand(tree);
  RegisterScanCommand(tree);
  RegisterCacheCommand(tree);
  RegisterVersionCommand(tree);
  RegisterHelpCommand(tree);
  RegisterCompletionCommand(tree);
  RegisterManifestEntriesCommand(tree);
  RegisterManPageCommand(tree);

  // Lives until Execute returns, and the commands get only its token.
  std::stop_source stop;
  return tree.Execute(args, console, stop.get_token(), options);
}

}  // namespace

RunOptions DefaultRunOptions() { return {modrinth::DefaultClientOptions(), build::kWebHost}; }

int ReportOutcome(prompt::Console& console, const std::function<Result<int>()>& command) {
  Result<int> result;
  try {
    result = command();
  } catch (...) {
    // Has to be called inside the handler, while the exception is still the current one. From here
    // on an exception and a returned error are treated alike.
    result = Fail(ErrorFromCurrentException());
  }
  // A command that ends normally may still give a code other than 0; it is passed on and nothing
  // is printed for it.
  int code = result ? *result : kExitFailure;
  if (!result && console.ReportsErrorsAsJson()) {
    // The message goes in as it is, since serializing escapes control characters; the text form
    // below has to do that itself.
    boost::json::object document{{"error", result.error().Message()}};
    // The "note" key is left out when there is no note, rather than written as an empty string.
    if (!console.FailureNote().empty()) document["note"] = console.FailureNote();
    console.Out() << boost::json::serialize(document) << '\n';
  } else if (!result) {
    // Messages carry text from the service (descriptions, reason phrases,
    // versions, file names): shown escaped, on one line.
    console.Out() << terminal::Paint(console.Out(), terminal::Style::Error, "Unexpected error:") << ' '
                  << Printable(result.error().Message()) << "\n";
    if (!console.FailureNote().empty()) console.Summary(console.FailureNote());
  }
  console.Out().flush();
  console.Err().flush();
  return code;
}

int Run(const std::vector<std::string>& args, prompt::Console& console, const RunOptions& options) {
  // Capturing by reference is enough because the command runs before ReportOutcome returns.
  return ReportOutcome(console, [&] { return executeTree(args, console, options); });
}

}  // namespace lumvex::cli
