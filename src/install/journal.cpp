/*
 * Turns a journal of install steps into text and back. EncodeJournal writes a header, a line for
 * each created directory and a line for each step, with the paths quoted so that spaces in them do
 * not split a field. DecodeJournal takes the text apart line by line through splitLine and fails
 * at the first line it cannot read, so a caller never gets half a journal.
 */
#include "install/journal.h"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "base/quote.h"

namespace lumvex::install {
namespace {

constexpr std::string_view kHeader = "lumvex journal 1";
constexpr std::string_view kDirectory = "directory";

// Serves both directions. A new kind needs a row here, because EncodeJournal writes no line for a
// step whose kind is not in the table.
constexpr std::array<std::pair<JournalStep::Kind, std::string_view>, 4> kKinds{{
    {JournalStep::Kind::Install, "install"},
    {JournalStep::Kind::Replace, "replace"},
    {JournalStep::Kind::Write, "write"},
    {JournalStep::Kind::Remove, "remove"},
}};

// Splits a line into its first word and the quoted texts after it.
Result<std::pair<std::string_view, std::vector<std::string>>> splitLine(std::string_view line) {
  const std::size_t space = line.find(' ');
  const std::string_view word = line.substr(0, space);
  std::vector<std::string> fields;
  std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  while (!rest.empty()) {
    // A quoted text ends at the first quote that no backslash escapes.
    std::size_t end = 1;
    while (end < rest.size() && rest[end] != '"') end += rest[end] == '\\' ? 2 : 1;
    // Reaching the end of the text means there is no closing quote. A backslash as the last
    // character moves `end` one past the size, hence >= and not ==.
    if (rest.front() != '"' || end >= rest.size()) return Fail(fmt::format("bad journal line {}", quote(line)));
    LUMVEX_TRY_ASSIGN(std::string field, Unquote(rest.substr(0, end + 1)));
    fields.push_back(std::move(field));
    rest.remove_prefix(end + 1);
    // Drops a single separating space; a second one would fail the quote test in the next round.
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  return std::pair{word, std::move(fields)};
}

}  // namespace

std::string RestoreFailedNotice(const std::string& target, const Error& error, const std::string& backup) {
  return fmt::format("Could not restore {}: {}. Its previous content is kept in {}.\n", target, error.Message(),
                     backup);
}

std::string EncodeJournal(const Journal& journal) {
  std::string text = std::string(kHeader) + "\n";
  for (const std::string& dir : journal.createdDirectories) text += fmt::format("{} {}\n", kDirectory, quote(dir));
  for (const JournalStep& step : journal.steps) {
    for (const auto& [kind, word] : kKinds) {
      if (kind == step.kind) {
        text += fmt::format("{} {} {} {}\n", word, quote(step.target), quote(step.staged), quote(step.backup));
      }
    }
  }
  return text;
}

Result<Journal> DecodeJournal(std::string_view text) {
  // The newline is part of the comparison, so a header such as "lumvex journal 10" is not
  // accepted.
  if (!text.starts_with(std::string(kHeader) + "\n")) return Fail("not a lumvex journal");
  text.remove_prefix(kHeader.size() + 1);
  Journal journal;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // EncodeJournal ends each line with a newline, so a last line without one was cut short,
    // however complete it looks.
    if (end == std::string_view::npos) return Fail("journal ends in the middle of a line");
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    LUMVEX_TRY_ASSIGN(auto parts, splitLine(line));
    auto& [word, fields] = parts;
    // A directory line with the wrong number of fields falls through and is rejected below, as
    // kKinds has no such word.
    if (word == kDirectory && fields.size() == 1) {
      journal.createdDirectories.push_back(std::move(fields[0]));
      continue;
    }
    const auto kind = std::find_if(kKinds.begin(), kKinds.end(), [&](const auto& k) { return k.second == word; });
    if (kind == kKinds.end() || fields.size() != 3) return Fail(fmt::format("bad journal line {}", quote(line)));
    // The fields come in the order EncodeJournal wrote them: target, staged, backup.
    journal.steps.push_back({kind->first, std::move(fields[0]), std::move(fields[1]), std::move(fields[2])});
  }
  return journal;
}

}  // namespace lumvex::install
