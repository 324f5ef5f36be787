/*
 * Breaks a time into local fields without localtime's shared static buffer.
 */
#include "base/local_time.h"

namespace lumvex {

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  return local;
}

}  // namespace lumvex
