#include "base/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

namespace lumvex::terminal {

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

std::optional<std::size_t> Columns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return size.ws_col;
}

bool CanMoveCursor(int fd) { return IsTerminal(fd); }

std::string CursorUp(int /*fd*/, std::size_t rows) { return "\x1b[" + std::to_string(rows) + "A"; }

bool NoColourRequested() {
  const char* value = std::getenv("NO_COLOR");
  // A terminal that calls itself dumb shows escape sequences as text.
  const char* term = std::getenv("TERM");
  return (value != nullptr && *value != '\0') || (term != nullptr && std::string_view(term) == "dumb");
}

void UseUtf8CharacterType() {
  const auto utf8 = [] { return std::string_view(::nl_langinfo(CODESET)) == "UTF-8"; };
  if (std::setlocale(LC_CTYPE, "") != nullptr && utf8()) return;
  // "C.UTF-8" is built into glibc 2.35 and musl; Debian ships it as a locale.
  for (const char* name : {"C.UTF-8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && utf8()) return;
  }
}

}  // namespace lumvex::terminal
