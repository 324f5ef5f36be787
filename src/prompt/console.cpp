/*
 * Routes each question through the line editor or the plain reader, and records whether input has
 * ended, which the askers in prompt.cpp consult before repeating a question.
 */
#include "prompt/console.h"

namespace lumvex::prompt {

Result<std::optional<std::string>> Console::ReadLine(std::string_view label) {
  if (status_ != nullptr) status_->Clear();
  Result<std::optional<std::string>> line;
  if (editor_ != nullptr) {
    out_.flush();
    line = editor_->ReadLine(label, LineReader::kMaxLine);
  } else {
    out_ << label;
    out_.flush();
    line = reader_.ReadLine();
  }
  if (editor_ != nullptr) {
    // A failed read leaves this false: only a read that succeeds without a value counts as the
    // end.
    inputEnded_ = line && !*line;
  } else {
    inputEnded_ = reader_.Exhausted();
  }
  return line;
}

std::optional<std::size_t> Console::Columns() const {
  if (status_ == nullptr) return std::nullopt;
  return status_->Columns();
}

void Console::Summary(std::string_view line) {
  if (status_ == nullptr) return;
  out_ << line << '\n';
}

}  // namespace lumvex::prompt
