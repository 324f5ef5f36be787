#include "base/terminal.h"

#include <windows.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string_view>

namespace lumvex::terminal {
namespace {

HANDLE handleOf(int fd) {
  switch (fd) {
    case kStandardInput:
      return ::GetStdHandle(STD_INPUT_HANDLE);
    case kStandardOutput:
      return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case kStandardError:
      return ::GetStdHandle(STD_ERROR_HANDLE);
    default:
      return INVALID_HANDLE_VALUE;
  }
}

}  // namespace

// A console answers GetConsoleMode; a file, a pipe and NUL do not (the C
// library's isatty takes NUL for a terminal).
bool IsTerminal(int fd) {
  DWORD mode = 0;
  return ::GetConsoleMode(handleOf(fd), &mode) != 0;
}

std::optional<std::size_t> Columns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(handleOf(fd), &info)) return std::nullopt;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  if (columns <= 0) return std::nullopt;
  return static_cast<std::size_t>(columns);
}

// A console whose screen buffer answers can place its cursor.
bool CanMoveCursor(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return ::GetConsoleScreenBufferInfo(handleOf(fd), &info) != 0;
}

std::string CursorUp(int fd, std::size_t rows) {
  const HANDLE console = handleOf(fd);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(console, &info)) return "";
  const SHORT up = static_cast<SHORT>(std::min<std::size_t>(rows, static_cast<std::size_t>(info.dwCursorPosition.Y)));
  ::SetConsoleCursorPosition(console, COORD{0, static_cast<SHORT>(info.dwCursorPosition.Y - up)});
  return "";
}

bool NoColourRequested() {
  const char* value = std::getenv("NO_COLOR");
  // A terminal that calls itself dumb shows escape sequences as text.
  const char* term = std::getenv("TERM");
  return (value != nullptr && *value != '\0') || (term != nullptr && std::string_view(term) == "dumb");
}

void UseUtf8CharacterType() { std::setlocale(LC_CTYPE, ".UTF-8"); }

}  // namespace lumvex::terminal
