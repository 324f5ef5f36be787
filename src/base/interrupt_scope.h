#pragma once

#include <stop_token>

namespace lumvex {

// While an InterruptScope is alive, SIGINT and SIGTERM no longer end the
// process: they request a stop on the given source, so work in progress can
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

}  // namespace lumvex
