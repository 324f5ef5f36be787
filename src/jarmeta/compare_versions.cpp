/*
 * Orders two version texts, giving -1, 0 or 1. A build suffix after "+" is dropped, then the text
 * splits at its first "-" into a core and a pre-release. The dotted cores are compared part by
 * part, and the pre-releases count only when the cores tie.
 */
#include <algorithm>

#include "jarmeta/version_range.h"

namespace lumvex::jarmeta {
namespace {

bool isNumber(std::string_view part) {
  return !part.empty() && std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; });
}

int comparePart(std::string_view a, std::string_view b) {
  if (isNumber(a) && isNumber(b)) {
    // With leading zeros gone, more digits mean a larger number and equal lengths compare as text:
    // "007" against "12" becomes "7" against "12", so it is lower. Nothing is converted to an
    // integer, so long numbers can't overflow.
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  } else if (isNumber(a) != isNumber(b)) {
    // A number sorts below a word ("1.0.1" < "1.0.beta" does not occur in
    // practice; pre-release words do, after the number they follow).
    return isNumber(a) ? -1 : 1;
  }
  const int order = a.compare(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

std::string_view nextPart(std::string_view& rest) {
  const auto dot = rest.find('.');
  const std::string_view part = rest.substr(0, dot);
  rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  return part;
}

// A non-empty `missing` stands in for the parts the shorter list lacks: with "0", "1.2" equals
// "1.2.0".
int compareParts(std::string_view a, std::string_view b, std::string_view missing) {
  while (!a.empty() || !b.empty()) {
    // Without a filler, the shorter list of parts is the lower.
    if (missing.empty() && (a.empty() || b.empty())) return a.empty() ? -1 : 1;
    const std::string_view left = a.empty() ? missing : nextPart(a);
    const std::string_view right = b.empty() ? missing : nextPart(b);
    if (const int order = comparePart(left, right); order != 0) return order;
  }
  return 0;
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b) {
  // Cut before the search for "-", so the dash in "1.0+a-b" starts no pre-release.
  a = a.substr(0, a.find('+'));
  b = b.substr(0, b.find('+'));
  const auto dashA = a.find('-');
  const auto dashB = b.find('-');
  const std::string_view coreA = a.substr(0, dashA);
  const std::string_view coreB = b.substr(0, dashB);
  if (const int order = compareParts(coreA, coreB, "0"); order != 0) return order;
  const bool preA = dashA != std::string_view::npos;
  const bool preB = dashB != std::string_view::npos;
  // With equal cores the pre-release is the lower: "1.0-rc.1" < "1.0".
  if (preA != preB) return preA ? -1 : 1;
  if (!preA) return 0;
  return compareParts(a.substr(dashA + 1), b.substr(dashB + 1), "");
}

}  // namespace lumvex::jarmeta
