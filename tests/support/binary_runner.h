#pragma once

#include <spawn.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lumvex::testing {

// The port of the API address the test build of the binary is fixed to.
inline constexpr int kBuildApiPort = LUMVEX_BUILD_API_PORT;

struct ProcessResult {
  std::string out;
  std::string err;
  int exitCode = -1;
};

// Starts `command` (a program, looked up on PATH unless it is a path, and its
// arguments) with the given file actions; returns posix_spawn's result and
// sets `pid`.
int SpawnProgram(const std::vector<std::string>& command, const posix_spawn_file_actions_t& actions, pid_t& pid);

// Runs `command` as a child process in `dir`, with `input` as its standard
// input, and collects both output streams and the exit code (128 plus the
// signal number when a signal ended it).
ProcessResult RunProgram(const std::vector<std::string>& command, const std::filesystem::path& dir,
                         const std::string& input = "");

// Starts the built lumvex binary with `args` and the given file actions,
// under `wrapper` (a program and its arguments, such as a tracer) when one
// is given; returns posix_spawn's result and sets `pid`.
int SpawnLumvex(const std::vector<std::string>& args, const posix_spawn_file_actions_t& actions, pid_t& pid,
                const std::vector<std::string>& wrapper = {});

// Runs the built lumvex binary as a child process in `dir`, with `input` as
// its standard input, and collects both output streams and the exit code
// (128 plus the signal number when a signal ended it).
ProcessResult RunLumvex(const std::vector<std::string>& args, const std::filesystem::path& dir,
                        const std::string& input = "", const std::vector<std::string>& wrapper = {});

// Runs the built lumvex in `dir` with its standard output and error on the
// terminal and `input` piped as its standard input; `out` holds what the
// terminal showed. Environment entries of `environment` ("NAME=value") are
// added to the test's own.
ProcessResult RunLumvexOnTerminal(const std::vector<std::string>& args, const std::filesystem::path& dir,
                                  unsigned short columns, const std::string& input,
                                  const std::vector<std::string>& environment = {});

// One answer typed at the terminal: `keys` are typed once the output since
// the answer before shows `after`.
struct TypedAnswer {
  std::string after;
  std::string keys;
};

// Runs `command` as RunLumvexOnTerminal runs the built lumvex.
ProcessResult RunProgramOnTerminal(const std::vector<std::string>& command, const std::filesystem::path& dir,
                                   unsigned short columns, const std::string& input,
                                   const std::vector<std::string>& environment = {});

// Runs the built lumvex in `dir` with all three standard streams on the
// terminal, typing `answers` in turn; `out` holds what the terminal showed.
// Environment entries are added as for RunLumvexOnTerminal.
ProcessResult RunLumvexTyping(const std::vector<std::string>& args, const std::filesystem::path& dir,
                              unsigned short columns, const std::vector<TypedAnswer>& answers,
                              const std::vector<std::string>& environment = {});
// Runs `command` as RunLumvexTyping runs the built lumvex.
ProcessResult RunProgramTyping(const std::vector<std::string>& command, const std::filesystem::path& dir,
                               unsigned short columns, const std::vector<TypedAnswer>& answers,
                               const std::vector<std::string>& environment = {});

}  // namespace lumvex::testing
