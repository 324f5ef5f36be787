#include <iostream>
#include <string>
#include <vector>

#include "base/interrupt_scope.h"
#include "cli/run.h"
#include "prompt/console.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // A closed standard output is an error the run handles, not a silent end.
  lumvex::IgnoreBrokenPipe();
  lumvex::prompt::Console console(std::cin, std::cout, std::cerr);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return lumvex::cli::Run(args, console, lumvex::cli::DefaultRunOptions());
}
