/*
 * Reads lines from the terminal through libedit, with one editor for all prompts and a separate
 * history for each prompt text. ReadLine stores the prompt and selects its history before el_gets
 * runs, since libedit fetches both from there while the user types. A non-empty answer then goes
 * into that same history, so the next time the prompt is shown it can be recalled.
 */
#include "base/line_editor.h"

#include <histedit.h>

#include <cstdio>
#include <map>

#include <fmt/format.h>

#include "base/terminal.h"

namespace lumvex {
namespace {

constexpr int kHistorySize = 100;

}  // namespace

struct LineEditor::State {
  EditLine* editor = nullptr;
  // One history per question, so the up arrow recalls answers to it alone.
  std::map<std::string, History*, std::less<>> histories;
  std::string prompt;

  // The map owns every handle made here until the destructor ends it. H_SETUNIQUE keeps the same
  // answer from being entered twice in a row.
  History* historyOf(std::string_view question) {
    auto found = histories.find(question);
    if (found != histories.end()) return found->second;
    History* made = history_init();
    HistEvent event;
    history(made, &event, H_SETSIZE, kHistorySize);
    history(made, &event, H_SETUNIQUE, 1);
    return histories.emplace(std::string(question), made).first->second;
  }
};

namespace {

// libedit calls this to draw the prompt; reading the string through the client data each time
// means assigning State::prompt is enough to change it.
char* promptOf(EditLine* editor) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  return static_cast<std::string*>(data)->data();
}

}  // namespace

LineEditor::LineEditor() : state_(std::make_unique<State>()) {
  state_->editor = el_init("lumvex", stdin, stdout, stderr);
  // The editor keeps this address, which stays good because State lives on the heap for as long as
  // the editor does.
  el_set(state_->editor, EL_CLIENTDATA, &state_->prompt);
  el_set(state_->editor, EL_PROMPT, promptOf);
  el_set(state_->editor, EL_EDITOR, "emacs");
  // Puts the terminal back in order before a signal ends the process.
  el_set(state_->editor, EL_SIGNAL, 1);
}

LineEditor::~LineEditor() {
  el_end(state_->editor);
  for (auto& [question, answers] : state_->histories) history_end(answers);
}

Result<std::optional<std::string>> LineEditor::ReadLine(std::string_view prompt, std::size_t maxLine) {
  state_->prompt = std::string(prompt);
  History* answers = state_->historyOf(prompt);
  el_set(state_->editor, EL_HIST, history, answers);
  int count = 0;
  const char* text = el_gets(state_->editor, &count);
  if (text == nullptr || count == 0) return std::optional<std::string>{};
  if (count < 0) return Fail("read a line from the terminal: input failed");
  std::string line(text, static_cast<std::size_t>(count));
  // The line feed counts toward the limit, as it does for piped input.
  if (line.size() > maxLine) {
    return Fail(fmt::format("input line too long: more than {} bytes", maxLine));
  }
  // A blank line arrives as "\n" and is returned as an empty string, distinct from the empty
  // optional; it is not put in the history.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty()) {
    HistEvent event;
    history(answers, &event, H_ENTER, line.c_str());
  }
  return std::optional<std::string>{std::move(line)};
}

}  // namespace lumvex
