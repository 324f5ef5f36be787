#include <iostream>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/interrupt_scope.h"
#include "base/terminal.h"
#include "cli/run.h"
#include "prompt/standard_console.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // A closed standard output is an error the run handles, not a silent end.
  lumvex::IgnoreBrokenPipe();
  lumvex::PrepareConsole();
  lumvex::terminal::UseUtf8CharacterType();
  lumvex::prompt::StandardConsole console;
  const std::vector<std::string> args = lumvex::CommandLineArguments(argc, argv);
  return lumvex::cli::Run(args, console.Get(), lumvex::cli::DefaultRunOptions());
}
