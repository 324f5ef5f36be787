#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/binary_runner.h"
#include "support/temp_dir.h"

namespace lumvex::testing {

// The built lumvex binary running in the background in `dir`, for tests
// that act on it while it runs. Its standard input is a pipe holding
// `input` that stays open, so the child waits at a question it has no
// answer for; its output streams go to files, or standard output to a pipe
// nobody reads when `outputToPipe` is set. A child still running when the
// object goes away is killed.
class LumvexProcess {
 public:
  // `program`, when given, is the command that runs lumvex instead of the
  // built binary (such as Wine and lumvex.exe).
  LumvexProcess(const std::vector<std::string>& args, const std::filesystem::path& dir, const std::string& input,
                bool outputToPipe = false, const std::vector<std::string>& program = {});
  ~LumvexProcess();
  LumvexProcess(const LumvexProcess&) = delete;
  LumvexProcess& operator=(const LumvexProcess&) = delete;

  // Standard output so far (empty when it goes to a pipe).
  std::string Out() const;
  // More standard input, such as the answer to a question it waits at.
  void Send(const std::string& input) const;
  // Closes the reading end of the output pipe, as a pager that quits does.
  void CloseOutput();
  void Signal(int signal) const;
  // Waits for the child to end. The exit code is 128 plus the signal number
  // when a signal ended it, and -1 when it was still running after `limit`
  // and had to be killed.
  ProcessResult Wait(std::chrono::milliseconds limit);

 private:
  void stop();

  TempDir io_;
  pid_t pid_ = -1;
  int input_ = -1;   // the write end of the child's standard input
  int output_ = -1;  // the read end of its standard output, when a pipe
};

// Tests `condition` every 10 ms until it holds or `limit` has passed;
// returns whether it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

}  // namespace lumvex::testing
