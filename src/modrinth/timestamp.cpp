/*
 * Parses an RFC 3339 date-time into a UTC instant with microsecond precision. The date and time
 * are read at fixed positions, then `pos` moves over the optional fraction and the mandatory zone,
 * and must end exactly at the end of the text. Malformed or out-of-range input gives nullopt.
 */
#include "modrinth/timestamp.h"

namespace lumvex::modrinth {
namespace {

// Reads exactly `width` decimal digits at `pos`.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t width) {
  // Text that is too short fails here, so callers may ask for positions beyond its end.
  if (pos + width > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool isDelimiter(std::string_view text, std::size_t pos, char c) { return pos < text.size() && text[pos] == c; }

}  // namespace

std::optional<Timestamp> parseRFC3339(std::string_view text) {
  using namespace std::chrono;
  // YYYY-MM-DDTHH:MM:SS at fixed positions.
  auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (!isDelimiter(text, 4, '-') || !isDelimiter(text, 7, '-') || !isDelimiter(text, 13, ':') ||
      !isDelimiter(text, 16, ':')) {
    return std::nullopt;
  }
  // Indexing is in bounds: the seconds were read from positions 17 and 18, so there are at least
  // 19 characters.
  if (text[10] != 'T' && text[10] != 't') return std::nullopt;
  year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                      std::chrono::day(static_cast<unsigned>(*day))};
  // ok() rejects days the month does not have, such as 30 February. A leap second written as 60 is
  // refused too.
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;

  std::size_t pos = 19;
  microseconds fraction{0};
  if (isDelimiter(text, pos, '.')) {
    ++pos;
    std::size_t start = pos;
    long long micros = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
      // Further digits are skipped but still move `pos`, so a long fraction neither overflows nor
      // blocks the zone.
      if (pos - start < 6) micros = micros * 10 + (text[pos] - '0');
    }
    if (pos == start) return std::nullopt;
    // Scales short fractions up to microseconds: ".5" reads as 5 and becomes 500000.
    for (std::size_t n = pos - start; n < 6; ++n) micros *= 10;
    fraction = microseconds(micros);
  }

  minutes offset{0};
  if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
    ++pos;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    auto offsetHours = digits(text, pos + 1, 2), offsetMinutes = digits(text, pos + 4, 2);
    if (!offsetHours || !offsetMinutes || !isDelimiter(text, pos + 3, ':') || *offsetHours > 23 ||
        *offsetMinutes > 59) {
      return std::nullopt;
    }
    offset = hours(*offsetHours) + minutes(*offsetMinutes);
    if (text[pos] == '-') offset = -offset;
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;

  // Local time is ahead of UTC by the offset, so it is subtracted: 18:15 at +02:00 is 16:15 UTC.
  return sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second) + fraction - offset;
}

}  // namespace lumvex::modrinth
