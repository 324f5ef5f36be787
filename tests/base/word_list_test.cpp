/*
 * Checks ListOf on zero to four words: commas part the words up to the last two, which the
 * conjunction joins with no comma before it; a single word stands alone.
 */
#include "base/word_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumvex {
namespace {

TEST(WordList, JoinsTheLastTwoByTheConjunction) {
  const struct {
    std::vector<std::string_view> words;
    std::string_view conjunction;
    std::string listed;
  } cases[] = {
      {{}, "or", ""},
      {{"a"}, "or", "a"},
      {{"a", "b"}, "or", "a or b"},
      {{"a", "b", "c"}, "or", "a, b or c"},
      {{"a", "b", "c", "d"}, "and", "a, b, c and d"},
  };
  for (const auto& c : cases) EXPECT_EQ(ListOf(c.words, c.conjunction), c.listed);
}

}  // namespace
}  // namespace lumvex
