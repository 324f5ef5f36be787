#include "base/line_editor.h"

#include <windows.h>

#include <fmt/format.h>

#include "base/windows/system_error.h"

namespace lumvex {

// The console edits a line before a program reads it (cursor keys, Home,
// End, the earlier answers of the run with the up arrow), so this reads the
// finished line, in UTF-16, which keeps every character the user typed.
struct LineEditor::State {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
};

LineEditor::LineEditor() : state_(std::make_unique<State>()) {
  state_->input = ::GetStdHandle(STD_INPUT_HANDLE);
  state_->output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (::GetConsoleMode(state_->input, &mode)) {
    ::SetConsoleMode(state_->input, mode | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
  }
}

LineEditor::~LineEditor() = default;

Result<std::optional<std::string>> LineEditor::ReadLine(std::string_view prompt, std::size_t maxLine) {
  const std::wstring label = windows::Widen(prompt);
  DWORD written = 0;
  ::WriteConsoleW(state_->output, label.data(), static_cast<DWORD>(label.size()), &written, nullptr);
  std::wstring line;
  for (;;) {
    wchar_t buffer[1024];
    DWORD count = 0;
    if (!::ReadConsoleW(state_->input, buffer, static_cast<DWORD>(std::size(buffer)), &count, nullptr)) {
      return Fail("read a line from the terminal: input failed");
    }
    if (count == 0) break;  // the console was closed
    line.append(buffer, count);
    if (line.back() == L'\n') break;
  }
  // Ctrl+Z at the start of a line is the console's end of input.
  if (line.empty() || line.front() == L'\x1a') return std::optional<std::string>{};
  std::string text = windows::Narrow(line);
  // The line feed counts toward the limit, as it does for piped input.
  if (text.ends_with("\r\n")) text.erase(text.size() - 2, 1);
  if (text.size() > maxLine) return Fail(fmt::format("input line too long: more than {} bytes", maxLine));
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return std::optional<std::string>{std::move(text)};
}

}  // namespace lumvex
