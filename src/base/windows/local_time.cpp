/*
 * Turns a time_t into local calendar fields through the Windows localtime_s.
 */
#include "base/local_time.h"

namespace lumvex {

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  ::localtime_s(&local, &when);
  return local;
}

}  // namespace lumvex
