/*
 * Suggests known names for a mistyped one. ClosestNames measures the edit distance to each known
 * name, drops those too far off and sorts the rest; ClosestName asks it for a single result.
 * Letters are compared as bytes and case counts, so "A" and "a" are one edit apart.
 */
#include "base/closest_name.h"

#include <algorithm>

namespace lumvex {
namespace {

// Edits that turn `a` into `b`, swaps of neighbours included (optimal string
// alignment distance).
std::size_t editDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i bytes of a and the first j of b; the extra row and
  // column stand for empty prefixes.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // A swap counts as one edit, not two changes: "soduim" is 1 away from "sodium".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The division rounds down: 5 bytes allow 1 edit, 6 allow 2, and names under 3 bytes still get 1.
bool closeEnough(std::size_t distance, std::string_view candidate) {
  return distance <= std::max<std::size_t>(1, candidate.size() / 3);
}

}  // namespace

std::optional<std::string_view> ClosestName(std::string_view name, const std::vector<std::string_view>& known) {
  const std::vector<std::string_view> closest = ClosestNames(name, known, 1);
  if (closest.empty()) return std::nullopt;
  return closest.front();
}

std::vector<std::string_view> ClosestNames(std::string_view name, const std::vector<std::string_view>& known,
                                           std::size_t limit) {
  std::vector<std::pair<std::size_t, std::string_view>> close;
  for (const std::string_view candidate : known) {
    const std::size_t distance = editDistance(name, candidate);
    if (closeEnough(distance, candidate)) close.emplace_back(distance, candidate);
  }
  // Sorting by distance alone, and stably, keeps equally close names in the order of known.
  std::ranges::stable_sort(close, {}, &std::pair<std::size_t, std::string_view>::first);
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < close.size() && i < limit; ++i) names.push_back(close[i].second);
  return names;
}

}  // namespace lumvex
