#include "base/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

namespace lumvex::terminal {

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

std::optional<std::size_t> Columns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return size.ws_col;
}

bool NoColourRequested() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

void UseEnvironmentCharacterType() { std::setlocale(LC_CTYPE, ""); }

}  // namespace lumvex::terminal
