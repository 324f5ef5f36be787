#include "base/closest_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace lumvex {
namespace {

TEST(ClosestName, OneEditInThreeLetters) {
  const std::vector<std::string_view> known{"version", "project", "paths", "dependencies"};
  const std::vector<std::pair<std::string_view, std::optional<std::string_view>>> cases{
      {"depenencies", "dependencies"}, {"dpeendencies", "dependencies"}, {"Project", "project"}, {"pats", "paths"},
      {"deps", std::nullopt},          {"versions", "version"},          {"vrsn", std::nullopt}, {"", std::nullopt},
      {"verison", "version"},
  };
  for (const auto& [name, closest] : cases) EXPECT_EQ(ClosestName(name, known), closest) << name;
}

// A swap of neighbours is one edit, so "lsit" is list; init is two edits
// away, too many for four letters.
TEST(ClosestName, ASwapIsOneEditAndTheClosestWins) {
  EXPECT_EQ(ClosestName("lsit", {"init", "list"}), "list");
  EXPECT_EQ(ClosestName("alpah-mod", {"alpha-mod", "beta-mod"}), "alpha-mod");
  EXPECT_EQ(ClosestNames("1.21.", {"1.20", "1.21.1", "1.21", "1.8"}, 2),
            (std::vector<std::string_view>{"1.21.1", "1.21"}));
}

}  // namespace
}  // namespace lumvex
