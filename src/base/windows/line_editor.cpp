#include "base/line_editor.h"

#include <windows.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <vector>

#include "base/display_width.h"
#include "base/windows/system_error.h"

namespace lumvex {
namespace {

constexpr std::size_t kHistorySize = 100;

// The columns `text` takes on the console.
std::size_t widthOf(std::wstring_view text) { return DisplayWidth(windows::Narrow(text)); }

bool controlHeld(const KEY_EVENT_RECORD& key) {
  return (key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
}

// The line being edited and where it is on the console. It is drawn and
// its cursor placed through the console itself, whose cursor is the one
// the console goes on from (Wine's does not follow escape sequences).
class EditedLine {
 public:
  EditedLine(HANDLE output, std::wstring_view prompt) : output_(output) {
    DWORD written = 0;
    ::WriteConsoleW(output_, prompt.data(), static_cast<DWORD>(prompt.size()), &written, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(output_, &info);
    start_ = info.dwCursorPosition;
    columns_ = std::max<SHORT>(info.dwSize.X, 1);
  }

  const std::wstring& Text() const { return text_; }

  void Insert(wchar_t c) { text_.insert(cursor_++, 1, c); }
  void EraseBefore() {
    if (cursor_ > 0) text_.erase(--cursor_, 1);
  }
  void EraseAt() {
    if (cursor_ < text_.size()) text_.erase(cursor_, 1);
  }
  void Left() {
    if (cursor_ > 0) --cursor_;
  }
  void Right() {
    if (cursor_ < text_.size()) ++cursor_;
  }
  void Home() { cursor_ = 0; }
  void End() { cursor_ = text_.size(); }
  void Replace(std::wstring text) {
    text_ = std::move(text);
    cursor_ = text_.size();
  }

  // Draws the line over what was drawn before and puts the cursor in it.
  void Draw() {
    const std::size_t width = widthOf(text_);
    std::wstring shown = text_ + std::wstring(drawnWidth_ > width ? drawnWidth_ - width : 0, L' ');
    ::SetConsoleCursorPosition(output_, start_);
    DWORD written = 0;
    ::WriteConsoleW(output_, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
    // Writing on the last row scrolls the buffer: the start moves up with it.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(output_, &info);
    const COORD end = at(start_.X + widthOf(shown));
    if (info.dwCursorPosition.Y < end.Y) start_.Y = static_cast<SHORT>(start_.Y - (end.Y - info.dwCursorPosition.Y));
    drawnWidth_ = width;
    ::SetConsoleCursorPosition(output_, at(start_.X + widthOf(std::wstring_view(text_).substr(0, cursor_))));
  }

  // Leaves the cursor on the row after the line.
  void Finish() {
    ::SetConsoleCursorPosition(output_, at(start_.X + widthOf(text_)));
    DWORD written = 0;
    ::WriteConsoleW(output_, L"\r\n", 2, &written, nullptr);
  }

 private:
  // The cell `offset` columns from the start of the line's first row.
  COORD at(std::size_t offset) const {
    return COORD{static_cast<SHORT>(offset % static_cast<std::size_t>(columns_)),
                 static_cast<SHORT>(start_.Y + offset / static_cast<std::size_t>(columns_))};
  }

  HANDLE output_;
  COORD start_{};
  SHORT columns_ = 80;
  std::wstring text_;
  std::size_t cursor_ = 0;
  std::size_t drawnWidth_ = 0;
};

}  // namespace

// Lines are edited here, key by key, rather than by the console, whose one
// history would recall the answers of every question: each question keeps
// its own. The console's input is read in UTF-16, which keeps every
// character the user typed; Ctrl+C stays the console's.
struct LineEditor::State {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  std::map<std::wstring, std::vector<std::wstring>, std::less<>> histories;
};

LineEditor::LineEditor() : state_(std::make_unique<State>()) {
  state_->input = ::GetStdHandle(STD_INPUT_HANDLE);
  state_->output = ::GetStdHandle(STD_OUTPUT_HANDLE);
}

LineEditor::~LineEditor() = default;

Result<std::optional<std::string>> LineEditor::ReadLine(std::string_view prompt, std::size_t maxLine) {
  DWORD mode = 0;
  ::GetConsoleMode(state_->input, &mode);
  ::SetConsoleMode(state_->input, (mode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                                      ENABLE_PROCESSED_INPUT);
  struct RestoreMode {
    HANDLE input;
    DWORD mode;
    ~RestoreMode() { ::SetConsoleMode(input, mode); }
  } restore{state_->input, mode};

  const std::wstring question = windows::Widen(prompt);
  std::vector<std::wstring>& answers = state_->histories[question];
  std::size_t recalled = answers.size();
  std::wstring draft;
  EditedLine line(state_->output, question);
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    if (!::ReadConsoleInputW(state_->input, &record, 1, &count)) {
      return Fail("read a line from the terminal: input failed");
    }
    if (count == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const wchar_t c = key.uChar.UnicodeChar;
    // Ctrl+Z, or Ctrl+D, on an empty line is the end of input.
    if ((c == L'\x1a' || c == L'\x04') && line.Text().empty()) {
      line.Finish();
      return std::optional<std::string>{};
    }
    if (key.wVirtualKeyCode == VK_RETURN || c == L'\r') break;
    for (WORD repeat = 0; repeat < std::max<WORD>(key.wRepeatCount, 1); ++repeat) {
      switch (key.wVirtualKeyCode) {
        case VK_BACK:
          line.EraseBefore();
          break;
        case VK_DELETE:
          line.EraseAt();
          break;
        case VK_LEFT:
          line.Left();
          break;
        case VK_RIGHT:
          line.Right();
          break;
        case VK_HOME:
          line.Home();
          break;
        case VK_END:
          line.End();
          break;
        case VK_UP:
          if (recalled == 0) break;
          if (recalled == answers.size()) draft = line.Text();
          line.Replace(answers[--recalled]);
          break;
        case VK_DOWN:
          if (recalled == answers.size()) break;
          ++recalled;
          line.Replace(recalled == answers.size() ? draft : answers[recalled]);
          break;
        default:
          if (c >= L' ' && !controlHeld(key)) line.Insert(c);
          break;
      }
    }
    line.Draw();
  }
  line.Finish();
  std::string text = windows::Narrow(line.Text());
  // The line feed counts toward the limit, as it does for piped input.
  if (text.size() + 1 > maxLine) return Fail(fmt::format("input line too long: more than {} bytes", maxLine));
  if (!line.Text().empty()) {
    std::erase(answers, line.Text());
    answers.push_back(line.Text());
    if (answers.size() > kHistorySize) answers.erase(answers.begin());
  }
  return std::optional<std::string>{std::move(text)};
}

}  // namespace lumvex
