/*
 * Joins words in one pass, picking the separator from the word's index; one word stands alone and
 * an empty span gives empty text.
 */
#include "base/word_list.h"

namespace lumvex {

std::string ListOf(std::span<const std::string_view> words, std::string_view conjunction) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0 && i + 1 == words.size()) {
      text += ' ';
      text += conjunction;
      text += ' ';
    } else if (i > 0) {
      text += ", ";
    }
    text += words[i];
  }
  return text;
}

}  // namespace lumvex
