/*
 * Passes on the arguments without the program name; the console needs no preparation here.
 */
#include "base/command_line.h"

namespace lumvex {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void PrepareConsole() {}

}  // namespace lumvex
