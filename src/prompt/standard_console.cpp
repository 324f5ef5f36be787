/*
 * Assembles the console of the process. On a terminal, text passes from a new stream through a
 * wrapping buffer and a guard to the standard stream's own buffer; otherwise Console writes to
 * std::cout and std::cerr directly.
 */
#include "prompt/standard_console.h"

#include <iostream>

#include "base/terminal.h"
#include "base/terminal_stream.h"

namespace lumvex::prompt {

StandardConsole::StandardConsole() {
  std::ostream* out = &std::cout;
  std::ostream* err = &std::cerr;
  const bool outputIsTerminal = terminal::IsTerminal(terminal::kStandardOutput);
  if (outputIsTerminal) {
    status_ =
        std::make_unique<StatusLine>(*std::cout.rdbuf(), [] { return terminal::Columns(terminal::kStandardOutput); });
    outBuffer_ = status_->Guard(*std::cout.rdbuf());
    errBuffer_ = status_->Guard(*std::cerr.rdbuf());
    const auto columns = [] { return terminal::Columns(terminal::kStandardOutput); };
    // Wrapping comes before the guard, so a word still held back does not erase the status line
    // until it is written.
    outWrapping_ = std::make_unique<WrappingBuffer>(*outBuffer_, columns);
    errWrapping_ = std::make_unique<WrappingBuffer>(*errBuffer_, columns);
    out_ = std::make_unique<std::ostream>(outWrapping_.get());
    err_ = std::make_unique<std::ostream>(errWrapping_.get());
    // A new ostream is not unit-buffered as std::cerr is; without this the last word of a message
    // could stay in the wrapping buffer.
    err_->setf(std::ios::unitbuf);
    terminal::MarkTerminal(*out_, terminal::kStandardOutput, !terminal::NoColourRequested());
    out = out_.get();
    err = err_.get();
  }
  const bool atTerminal = outputIsTerminal && terminal::IsTerminal(terminal::kStandardInput);
  if (atTerminal) editor_ = std::make_unique<LineEditor>();
  console_ = std::make_unique<Console>(std::cin, *out, *err, editor_.get(), status_.get(), atTerminal);
}

}  // namespace lumvex::prompt
