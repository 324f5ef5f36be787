#pragma once

#include <optional>
#include <utility>

#include "base/error.h"

namespace lumvex {

// The exception being handled as an error value: "out of memory" for
// std::bad_alloc, what() for other standard exceptions. Call only inside a
// catch block.
Error ErrorFromCurrentException() noexcept;

// Runs `body` where no exception may pass, such as a callback of a C
// library: an exception is kept in `failure` and `onException` returned, the
// value that tells the library to abort.
template <class R, class Body>
R CatchIntoError(std::optional<Error>& failure, R onException, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    failure.emplace(ErrorFromCurrentException());
    return onException;
  }
}

}  // namespace lumvex
