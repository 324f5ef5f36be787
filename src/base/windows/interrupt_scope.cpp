#include "base/interrupt_scope.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <optional>

namespace lumvex {
namespace {

// The system calls the handler on a thread of its own, so it may request
// the stop directly. Ctrl+C, Ctrl+Break, a closed console window, a log-off
// and a shut-down are what SIGINT, SIGTERM and SIGHUP are on POSIX.
std::mutex scopeMutex;
std::optional<std::stop_source> stopSource;
std::atomic<bool> interrupted{false};

BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      interrupted.store(true);
      const std::lock_guard lock(scopeMutex);
      if (stopSource) stopSource->request_stop();
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

InterruptScope::InterruptScope(std::stop_source source) {
  interrupted.store(false);
  {
    const std::lock_guard lock(scopeMutex);
    stopSource = std::move(source);
  }
  ::SetConsoleCtrlHandler(onControl, TRUE);
}

InterruptScope::~InterruptScope() {
  ::SetConsoleCtrlHandler(onControl, FALSE);
  const std::lock_guard lock(scopeMutex);
  stopSource.reset();
}

bool InterruptScope::Interrupted() const { return interrupted.load(); }

// A write to a closed pipe fails with an error on Windows; no signal ends
// the process.
void IgnoreBrokenPipe() {}

}  // namespace lumvex
