#include "base/exception_error.h"

#include <exception>
#include <new>

namespace lumvex {

Error ErrorFromCurrentException() noexcept {
  // Short enough for the string's own buffer: it needs no memory.
  static constexpr const char* kOutOfMemory = "out of memory";
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return Error(kOutOfMemory);
  } catch (const std::exception& e) {
    try {
      return Error(e.what());
    } catch (...) {
      return Error(kOutOfMemory);
    }
  } catch (...) {
    return Error("unknown exception");
  }
}

}  // namespace lumvex
