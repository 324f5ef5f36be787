#pragma once

#include <istream>
#include <ostream>

#include "prompt/line_reader.h"

namespace lumvex::prompt {

// All console input and output of the program: the one line reader over
// the input, the output stream (questions, tables, notices, progress) and
// the error stream (log lines). main() makes one over the standard streams;
// tests make one over string streams.
class Console {
 public:
  Console(std::istream& in, std::ostream& out, std::ostream& err) : reader_(in), out_(out), err_(err) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  LineReader& In() { return reader_; }
  std::ostream& Out() { return out_; }
  std::ostream& Err() { return err_; }

  // Scripts and servers run without anyone to answer (--yes): from then
  // on a confirmation takes its default, and a question without one fails.
  void AnswerWithDefaults() { answerWithDefaults_ = true; }
  bool AnswersWithDefaults() const { return answerWithDefaults_; }

 private:
  LineReader reader_;
  std::ostream& out_;
  std::ostream& err_;
  bool answerWithDefaults_ = false;
};

}  // namespace lumvex::prompt
