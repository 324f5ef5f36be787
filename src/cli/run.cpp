#include "cli/run.h"

#include "base/build_info.h"
#include "cli/commands.h"

namespace lumvex::cli {

RunOptions DefaultRunOptions() { return {modrinth::DefaultClientOptions(), build::kWebHost}; }

int Run(const std::vector<std::string>& args, prompt::Console& console, const RunOptions& options) {
  CommandTree tree("lumvex", "Lumvex is a minecraft project manager");
  RegisterInitCommand(tree);
  RegisterAddCommand(tree);
  RegisterSearchCommand(tree);
  RegisterDoctorCommand(tree);
  RegisterInstallCommand(tree);
  RegisterSyncCommand(tree);
  RegisterUpdateCommand(tree);
  RegisterScanCommand(tree);
  RegisterVersionCommand(tree);
  RegisterHelpCommand(tree);
  RegisterCompletionCommand(tree);

  std::stop_source stop;
  const Result<void> result = tree.Execute(args, console, stop.get_token(), options);
  int code = 0;
  if (!result) {
    console.Out() << "Unexpected error: " << result.error().Message() << "\n";
    code = kExitFailure;
  }
  console.Out().flush();
  console.Err().flush();
  return code;
}

}  // namespace lumvex::cli
