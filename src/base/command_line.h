#pragma once

#include <string>
#include <vector>

namespace lumvex {

// The arguments the program was started with, after its own name, in
// UTF-8 (Windows hands them over in UTF-16; POSIX as they were given).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Readies the console the process writes to: on Windows UTF-8 in and out
// and the escape sequences the progress lines and colours use; nothing to
// do on POSIX, whose terminals take both as they are.
void PrepareConsole();

}  // namespace lumvex
