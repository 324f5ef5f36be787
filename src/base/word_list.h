#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lumvex {

// Words as a sentence lists them, the last two joined by `conjunction`:
// with "or", "a", "a or b", "a, b or c".
std::string ListOf(std::span<const std::string_view> words, std::string_view conjunction);

}  // namespace lumvex
