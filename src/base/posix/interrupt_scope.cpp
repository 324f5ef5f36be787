#include "base/interrupt_scope.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <thread>

namespace lumvex {
namespace {

// A signal handler may only do async-signal-safe work: it writes one byte
// into a pipe, and a watcher thread turns that into the stop request.
int pipeFds[2] = {-1, -1};
std::atomic<bool> interrupted{false};
// The signals that become a stop request, and how each was handled before.
constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, kSignals.size()> previous{};
std::thread watcher;

constexpr char kSignalByte = 's';
constexpr char kQuitByte = 'q';

void onSignal(int) {
  interrupted.store(true);
  const int saved = errno;
  [[maybe_unused]] const ssize_t ignored = ::write(pipeFds[1], &kSignalByte, 1);
  errno = saved;
}

}  // namespace

InterruptScope::InterruptScope(std::stop_source source) {
  interrupted.store(false);
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  watcher = std::thread([source]() mutable {
    char byte = 0;
    for (;;) {
      const ssize_t n = ::read(pipeFds[0], &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || byte == kQuitByte) return;
      source.request_stop();
    }
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    ::sigaction(kSignals[i], &action, &previous[i]);
    // A signal the process was started to ignore (a background job of a
    // shell script, nohup) stays ignored.
    if (previous[i].sa_handler == SIG_IGN) ::sigaction(kSignals[i], &previous[i], nullptr);
  }
}

InterruptScope::~InterruptScope() {
  if (!watcher.joinable()) return;
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &previous[i], nullptr);
  [[maybe_unused]] const ssize_t ignored = ::write(pipeFds[1], &kQuitByte, 1);
  watcher.join();
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  pipeFds[0] = pipeFds[1] = -1;
}

bool InterruptScope::Interrupted() const { return interrupted.load(); }

void IgnoreBrokenPipe() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace lumvex
