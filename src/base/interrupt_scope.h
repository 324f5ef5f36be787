#pragma once

#include <stop_token>

namespace lumvex {

// While an InterruptScope is alive, SIGINT, SIGTERM and SIGHUP (a closed
// terminal or SSH session) no longer end the process: they request a stop on the given source, so work in progress can
// finish or undo itself. Further signals only repeat the request. The
// previous handling is restored when the scope ends. One scope at a time.
class InterruptScope {
 public:
  explicit InterruptScope(std::stop_source source);
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // Whether a signal arrived during the scope.
  bool Interrupted() const;
};

// Makes a write to a closed pipe or socket fail with EPIPE instead of
// ending the process, so that the failure can be handled like any other.
void IgnoreBrokenPipe();

}  // namespace lumvex
