#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace lumvex::modrinth {

// An instant as the service reports it. Microseconds cover every year from
// 0000 to 9999 (nanoseconds would not); the zero value stands for "absent".
using Timestamp = std::chrono::sys_time<std::chrono::microseconds>;

// Reads an RFC 3339 date-time: "2023-06-07T18:15:08.163893Z" or with a
// numeric offset ("+02:00"). Digits beyond microseconds are dropped.
std::optional<Timestamp> parseRFC3339(std::string_view text);

}  // namespace lumvex::modrinth
