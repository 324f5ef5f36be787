#pragma once

#include <memory>
#include <ostream>
#include <streambuf>

#include "base/line_editor.h"
#include "prompt/console.h"
#include "prompt/status_line.h"
#include "prompt/wrapping_buffer.h"

namespace lumvex::prompt {

// The console of the process over its standard streams. With a terminal on
// both ends, answers are read with line editing and history; with a
// terminal as output, the output is marked as one (for fitted progress
// lines and colour unless NO_COLOR is set), its lines are broken between
// words at the terminal's width, and a status line shows what the program
// waits for. Files and pipes get exactly the plain text.
class StandardConsole {
 public:
  StandardConsole();
  StandardConsole(const StandardConsole&) = delete;
  StandardConsole& operator=(const StandardConsole&) = delete;

  Console& Get() { return *console_; }

 private:
  // In this order, so each goes after what uses it.
  std::unique_ptr<StatusLine> status_;
  std::unique_ptr<std::streambuf> outBuffer_;
  std::unique_ptr<std::streambuf> errBuffer_;
  std::unique_ptr<WrappingBuffer> outWrapping_;
  std::unique_ptr<WrappingBuffer> errWrapping_;
  std::unique_ptr<std::ostream> out_;
  std::unique_ptr<std::ostream> err_;
  std::unique_ptr<LineEditor> editor_;
  std::unique_ptr<Console> console_;
};

}  // namespace lumvex::prompt
