#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex {

// Line editing and history on the terminal of the standard input and
// output (libedit): cursor keys, Home and End, the usual Emacs keys, and
// the earlier answers to the same question a key press away.
class LineEditor {
 public:
  LineEditor();
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // Shows `prompt`, reads one edited line and returns it without its line
  // feed, or no value at end of input. A line of `maxLine` bytes or more,
  // its line feed counted, is an error. Answers go into the history.
  Result<std::optional<std::string>> ReadLine(std::string_view prompt, std::size_t maxLine);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lumvex
