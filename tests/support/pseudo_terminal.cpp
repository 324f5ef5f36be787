/*
 * Opens a pseudo-terminal pair, one side for the program under test and the other for the test,
 * which plays the user: bytes it writes arrive as typed keys, and the program's output is read
 * back there.
 */
#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

namespace lumvex::testing {

PseudoTerminal::PseudoTerminal(unsigned short columns) {
  controller_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (controller_ < 0 || ::grantpt(controller_) != 0 || ::unlockpt(controller_) != 0) {
    throw std::runtime_error("cannot open a pseudo-terminal");
  }
  // O_NOCTTY keeps the test process from taking this terminal as its controlling one.
  terminal_ = ::open(::ptsname(controller_), O_RDWR | O_NOCTTY);
  if (terminal_ < 0) throw std::runtime_error("cannot open the terminal side of a pseudo-terminal");
  winsize size{};
  size.ws_col = columns;
  size.ws_row = 24;
  ::ioctl(terminal_, TIOCSWINSZ, &size);
  termios modes{};
  ::tcgetattr(terminal_, &modes);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(terminal_, TCSANOW, &modes);
}

PseudoTerminal::~PseudoTerminal() {
  ::close(terminal_);
  ::close(controller_);
}

void PseudoTerminal::Type(const std::string& keys) const {
  if (::write(controller_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("cannot type at the pseudo-terminal");
  }
}

std::string PseudoTerminal::Read(int waitMs) const {
  std::string shown;
  pollfd ready{controller_, POLLIN, 0};
  // Only the wait for the first bytes can last waitMs; after that the timeout is 0, so the loop
  // drains what is already there and returns. Output that comes in a later burst needs another
  // call.
  while (::poll(&ready, 1, shown.empty() ? waitMs : 0) > 0 && (ready.revents & POLLIN) != 0) {
    char buffer[4096];
    const ssize_t n = ::read(controller_, buffer, sizeof buffer);
    if (n <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  return shown;
}

}  // namespace lumvex::testing
