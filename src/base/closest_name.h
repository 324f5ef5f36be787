#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

// The known name closest to `name` when it is close enough to be a slip of
// the keyboard: at most one edit for every three letters of the known name
// (at least one), an edit being a letter added, dropped, changed, or two
// neighbours swapped. Of equally close names the first wins.
std::optional<std::string_view> ClosestName(std::string_view name, const std::vector<std::string_view>& known);

// Up to `limit` known names close to `name` by the same measure, closest
// first; of equally close names the earlier comes first.
std::vector<std::string_view> ClosestNames(std::string_view name, const std::vector<std::string_view>& known,
                                           std::size_t limit);

}  // namespace lumvex
