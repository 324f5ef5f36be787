#pragma once

#include <ctime>

namespace lumvex {

// The local calendar time of `when`, in the time zone of the system.
std::tm LocalTime(std::time_t when);

}  // namespace lumvex
