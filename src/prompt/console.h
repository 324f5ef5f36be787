#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/line_editor.h"
#include "prompt/line_reader.h"
#include "prompt/status_line.h"

namespace lumvex::prompt {

// All console input and output of the program: the one line reader over
// the input, the output stream (questions, tables, notices, progress) and
// the error stream (log lines). main() makes one over the standard streams
// (see StandardConsole); tests make one over string streams.
class Console {
 public:
  Console(std::istream& in, std::ostream& out, std::ostream& err) : reader_(in), out_(out), err_(err) {}
  // On a terminal: answers are read through `editor` when it is given, and
  // `status` shows what the program waits for. `atTerminal` says someone
  // types the answers, so a mistyped one can be asked again.
  Console(std::istream& in, std::ostream& out, std::ostream& err, LineEditor* editor, StatusLine* status,
          bool atTerminal)
      : reader_(in), out_(out), err_(err), editor_(editor), status_(status), atTerminal_(atTerminal) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Shows `label` (no line break) and reads the answer line, without its
  // terminator; no value at end of input.
  Result<std::optional<std::string>> ReadLine(std::string_view label);
  // True once a read has met the end of the input.
  bool InputEnded() const { return inputEnded_; }
  // Whether a person at a terminal answers (input and output terminals);
  // piped answers are read exactly as they come.
  bool AtTerminal() const { return atTerminal_; }

  std::ostream& Out() { return out_; }
  std::ostream& Err() { return err_; }
  // The status line, or nothing when the output is no terminal.
  StatusLine* Status() { return status_; }
  // Shows the line that sums up a run, on a terminal only, like the status
  // line: transcripts in files and pipes stay as they were.
  void Summary(std::string_view line);
  // On a terminal a plan folds the packages it leaves as they are into one
  // row, unless every row was asked for (--verbose).
  void ShowEveryRow() { everyRow_ = true; }
  bool FoldsUnchanged() const { return status_ != nullptr && !everyRow_; }
  // The width of the terminal the output goes to; none for files, pipes
  // and terminals that do not tell.
  std::optional<std::size_t> Columns() const;
  // A summary line for the end of the run should it fail, shown after the
  // error line (see Summary).
  void NoteForFailure(std::string line) { failureNote_ = std::move(line); }
  const std::string& FailureNote() const { return failureNote_; }

  // A run asked for JSON (--json): its error, too, is one JSON document, so
  // a script reads every outcome the same way.
  void ReportErrorsAsJson() { errorsAsJson_ = true; }
  bool ReportsErrorsAsJson() const { return errorsAsJson_; }

  // Scripts and servers run without anyone to answer (--yes): from then
  // on a confirmation takes its default, and a question without one fails.
  void AnswerWithDefaults() { answerWithDefaults_ = true; }
  bool AnswersWithDefaults() const { return answerWithDefaults_; }

 private:
  LineReader reader_;
  std::ostream& out_;
  std::ostream& err_;
  bool answerWithDefaults_ = false;
  bool errorsAsJson_ = false;
  LineEditor* editor_ = nullptr;
  StatusLine* status_ = nullptr;
  bool atTerminal_ = false;
  bool everyRow_ = false;
  std::string failureNote_;
  bool inputEnded_ = false;
};

}  // namespace lumvex::prompt
