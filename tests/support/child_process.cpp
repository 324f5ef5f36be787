/*
 * Holds a running child that a test can write to, signal and wait for. The constructor starts it
 * with a pipe as its input and its output in a file or a second pipe; Wait or the destructor ends
 * it through stop. The members `pid_`, `input_` and `output_` are set to -1 once released, so stop
 * can run again after Wait. Send and Signal belong before Wait.
 */
#include "support/child_process.h"

#include "support/binary_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace lumvex::testing {

LumvexProcess::LumvexProcess(const std::vector<std::string>& args, const std::filesystem::path& dir,
                             const std::string& input, bool outputToPipe, const std::vector<std::string>& program) {
  int pipeFds[2];
  int outFds[2] = {-1, -1};
  // Close-on-exec leaves the child only the copies made by dup2. Otherwise it would inherit the
  // write end of its own input and never see that input end.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  if (outputToPipe && ::pipe2(outFds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  const auto outPath = io_.Path() / "stdout";
  const auto errPath = io_.Path() / "stderr";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  if (outputToPipe) {
    posix_spawn_file_actions_adddup2(&actions, outFds[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

  std::vector<std::string> command = program;
  command.insert(command.end(), args.begin(), args.end());
  const int rc = program.empty() ? SpawnLumvex(args, actions, pid_) : SpawnProgram(command, actions, pid_);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[0]);
  input_ = pipeFds[1];
  // The parent's write end must be closed, or a reader of `output_` would get no end of output
  // after the child exits.
  if (outputToPipe) {
    ::close(outFds[1]);
    output_ = outFds[0];
  }
  if (rc != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start the lumvex binary");
  }
  // Small enough for the pipe's buffer: the write does not wait for the child.
  Send(input);
}

LumvexProcess::~LumvexProcess() { stop(); }

// Kills before closing the input, so the child cannot react to end of input first, and reaps it so
// that no zombie stays.
void LumvexProcess::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  CloseOutput();
}

// Empty when the output goes to a pipe, as no stdout file is made then.
std::string LumvexProcess::Out() const {
  return std::filesystem::exists(io_.Path() / "stdout") ? ReadFile(io_.Path() / "stdout") : std::string();
}

void LumvexProcess::Send(const std::string& input) const {
  if (::write(input_, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    throw std::runtime_error("cannot write the child's input");
  }
}

// Once the read end is closed, further writes by the child to that pipe fail.
void LumvexProcess::CloseOutput() {
  if (output_ >= 0) ::close(output_);
  output_ = -1;
}

// Needs a child still held: kill takes a pid of -1 as every process the caller may signal.
void LumvexProcess::Signal(int signal) const { ::kill(pid_, signal); }

ProcessResult LumvexProcess::Wait(std::chrono::milliseconds limit) {
  int status = 0;
  const bool ended = WaitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
  // Already reaped, so stop must not signal or wait for this number again.
  if (ended) pid_ = -1;
  stop();
  ProcessResult result;
  result.out = Out();
  result.err = ReadFile(io_.Path() / "stderr");
  // After a timeout the code stays -1, which no ended child yields.
  if (ended) result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Checks at least once, even with a limit of 0, and again after each sleep; a limit of 25 ms can
// thus last about 30.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace lumvex::testing
