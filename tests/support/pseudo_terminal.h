#pragma once

#include <string>

namespace lumvex::testing {

// A pseudo-terminal of a fixed width. Its terminal side is what a program
// writes to; what it shows is read on the other side byte for byte (the
// terminal side does not turn line feeds into carriage return and line
// feed).
class PseudoTerminal {
 public:
  explicit PseudoTerminal(unsigned short columns);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int TerminalSide() const { return terminal_; }
  // Keys typed at the terminal.
  void Type(const std::string& keys) const;
  // What has been shown and not read yet, waiting up to `waitMs` for some.
  std::string Read(int waitMs) const;

 private:
  int controller_ = -1;
  int terminal_ = -1;
};

}  // namespace lumvex::testing
