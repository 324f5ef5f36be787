/*
 * Starts programs as child processes, waits for them and returns their output and exit code. The
 * functions for lumvex only put its command line together and hand it to the general ones.
 * RunProgram sends the streams through temporary files and reads them back once the child has
 * ended. The terminal variants join spawnOnTerminal, which starts the child, with collect, which
 * reads and reaps it; there both output streams share the terminal, so `err` stays empty. The Run
 * functions throw when a start fails, while the Spawn functions return the error number.
 */
#include "support/binary_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"

extern char** environ;

namespace lumvex::testing {

int SpawnProgram(const std::vector<std::string>& command, const posix_spawn_file_actions_t& actions, pid_t& pid) {
  // posix_spawnp wants pointers to writable characters, so the words are copied first. `argv`
  // points into this copy, which must stay alive and unchanged until the call returns.
  std::vector<std::string> argvStorage = command;
  std::vector<char*> argv;
  for (auto& a : argvStorage) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The first word is the program, so `command` must not be empty. `pid` has a meaning only when
  // the result is 0.
  return posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
}

namespace {

// The wrapper comes first because the first word is what gets started: wrapper {"env", "A=1"} and
// args {"x"} give env A=1 LUMVEX_BINARY x. With an empty wrapper the binary itself is first.
std::vector<std::string> lumvexCommand(const std::vector<std::string>& args, const std::vector<std::string>& wrapper) {
  std::vector<std::string> command = wrapper;
  command.emplace_back(LUMVEX_BINARY);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

}  // namespace

int SpawnLumvex(const std::vector<std::string>& args, const posix_spawn_file_actions_t& actions, pid_t& pid,
                const std::vector<std::string>& wrapper) {
  return SpawnProgram(lumvexCommand(args, wrapper), actions, pid);
}

ProcessResult RunProgram(const std::vector<std::string>& command, const std::filesystem::path& dir,
                         const std::string& input) {
  // Files take any amount of output without a reader, so the parent can block in waitpid below;
  // with pipes, a child filling one would wait for a read that never comes.
  TempDir io;
  const auto inPath = io.Path() / "stdin";
  const auto outPath = io.Path() / "stdout";
  const auto errPath = io.Path() / "stderr";
  WriteFile(inPath, input);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

  pid_t pid = 0;
  const int rc = SpawnProgram(command, actions, pid);
  // Destroyed before the result is checked, so a failed start releases the actions too.
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + command.front());
  int status = 0;
  waitpid(pid, &status, 0);

  ProcessResult result;
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

ProcessResult RunLumvex(const std::vector<std::string>& args, const std::filesystem::path& dir,
                        const std::string& input, const std::vector<std::string>& wrapper) {
  return RunProgram(lumvexCommand(args, wrapper), dir, input);
}

namespace {

// Starts lumvex in `dir` with standard output and error on `terminal` and
// the given standard input (a file, or the terminal when empty), with
// `environment` added to the test's own.
pid_t spawnOnTerminal(const std::vector<std::string>& command, const std::filesystem::path& dir,
                      const PseudoTerminal& terminal, const std::filesystem::path& input,
                      const std::vector<std::string>& environment) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The path decides, not the file's content: RunProgramOnTerminal passes a file even for empty
  // input text, and the child then meets end of input at once instead of the terminal.
  if (input.empty()) {
    posix_spawn_file_actions_adddup2(&actions, terminal.TerminalSide(), 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, terminal.TerminalSide(), 1);
  posix_spawn_file_actions_adddup2(&actions, terminal.TerminalSide(), 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

  // The given entries go before the inherited ones. A name in both is passed twice, and a lookup
  // that takes the first match, as glibc's getenv does, finds the given value.
  std::vector<std::string> variables(environment);
  for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvStorage = command;
  std::vector<char*> argv;
  for (auto& a : argvStorage) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + command.front());
  // The child is not reaped yet; the caller must pass the pid on to collect.
  return pid;
}

// Reads what the terminal shows until the child ends, calling `onOutput`
// with everything shown so far after each read.
ProcessResult collect(pid_t pid, const PseudoTerminal& terminal,
                      const std::function<void(const std::string&)>& onOutput) {
  ProcessResult result;
  int status = 0;
  // The terminal holds little: read while the child runs, so it never waits.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    result.out += terminal.Read(10);
    // The callback gets the whole text, not just the new piece, so a cue split over two reads is
    // still found.
    onOutput(result.out);
  }
  // The child may have written between the last read and its end; this picks up what the terminal
  // still holds.
  result.out += terminal.Read(0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace

ProcessResult RunProgramOnTerminal(const std::vector<std::string>& command, const std::filesystem::path& dir,
                                   unsigned short columns, const std::string& input,
                                   const std::vector<std::string>& environment) {
  PseudoTerminal terminal(columns);
  TempDir io;
  const auto inPath = io.Path() / "stdin";
  WriteFile(inPath, input);
  const pid_t pid = spawnOnTerminal(command, dir, terminal, inPath, environment);
  return collect(pid, terminal, [](const std::string&) {});
}

ProcessResult RunLumvexOnTerminal(const std::vector<std::string>& args, const std::filesystem::path& dir,
                                  unsigned short columns, const std::string& input,
                                  const std::vector<std::string>& environment) {
  return RunProgramOnTerminal(lumvexCommand(args, {}), dir, columns, input, environment);
}

ProcessResult RunLumvexTyping(const std::vector<std::string>& args, const std::filesystem::path& dir,
                              unsigned short columns, const std::vector<TypedAnswer>& answers,
                              const std::vector<std::string>& environment) {
  return RunProgramTyping(lumvexCommand(args, {}), dir, columns, answers, environment);
}

ProcessResult RunProgramTyping(const std::vector<std::string>& command, const std::filesystem::path& dir,
                               unsigned short columns, const std::vector<TypedAnswer>& answers,
                               const std::vector<std::string>& environment) {
  PseudoTerminal terminal(columns);
  // The empty input path puts standard input on the terminal too, so typed keys reach the child.
  const pid_t pid = spawnOnTerminal(command, dir, terminal, {}, environment);
  std::size_t next = 0;
  std::size_t seen = 0;  // output before this shows no answer's cue any more
  // The lambda changes `next` and `seen` by reference; both outlive it because collect calls it
  // only before returning.
  return collect(pid, terminal, [&](const std::string& out) {
    // Must come before the lookups below, since `next` is past the last answer once all are typed.
    if (next == answers.size()) return;
    // Searching from `seen` keeps one prompt from triggering two answers. If two answers both wait
    // for "? " and the first is found at 8, `seen` becomes 10, and the second needs a later
    // prompt.
    const std::size_t cue = out.find(answers[next].after, seen);
    if (cue == std::string::npos) return;
    seen = cue + answers[next].after.size();
    // At most one answer is typed per call; when one read brings two cues, the second is answered
    // on the next call. `next` moves on only here, after `seen` has used the current cue's length.
    terminal.Type(answers[next++].keys);
  });
}

}  // namespace lumvex::testing
