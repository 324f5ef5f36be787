#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

#include "base/error.h"

namespace lumvex::prompt {

// Splits an input stream into lines for the console questions. A line ends
// at a line feed; a carriage return just before it is dropped; a last line
// without a line feed still counts. One reader serves the whole process, so
// answers typed ahead or piped in are consumed one line per question.
class LineReader {
 public:
  // The longest line accepted, its terminator included.
  static constexpr std::size_t kMaxLine = 64 * 1024;

  explicit LineReader(std::istream& in) : in_(in) {}

  // The next line without its terminator, or no value at end of input.
  // A line longer than kMaxLine is an error; its rest is skipped.
  Result<std::optional<std::string>> ReadLine();

  // True once a read has met the end of the input.
  bool Exhausted() const { return exhausted_; }

 private:
  std::istream& in_;
  bool exhausted_ = false;
};

}  // namespace lumvex::prompt
