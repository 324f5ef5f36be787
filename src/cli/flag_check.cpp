/*
 * Checks a command's words against its CLI11 options before the real parse and rewrites them into
 * one uniform shape. CheckFlags walks the words once, looks up each flag, settles where its value
 * comes from and tries that value on the option. The first problem ends the walk with a one-line
 * message, whose wording of what the flag takes comes from FlagAccepts.
 */
#include "cli/flag_check.h"

#include <fmt/format.h>

#include <optional>

#include "base/closest_name.h"
#include "base/quote.h"
#include "base/word_list.h"

namespace lumvex::cli {
namespace {

bool isSwitch(const CLI::Option& option) { return option.get_items_expected_max() == 0; }

// Falls back to the first short name, so an option without a long name can still be named in
// messages.
std::string longName(const CLI::Option& option) {
  return option.get_lnames().empty() ? "-" + option.get_snames().front() : "--" + option.get_lnames().front();
}

std::string listed(const std::vector<std::string>& words) {
  const std::vector<std::string_view> views(words.begin(), words.end());
  return ListOf(views, "or");
}

// The word list is keyed by the option's first long name without dashes, such as "side"; null
// means the value is judged by conversion instead.
const std::vector<std::string>* fixedWords(const CLI::Option& option, const Command* command) {
  if (command == nullptr || option.get_lnames().empty()) return nullptr;
  const auto found = command->flagWords.find(option.get_lnames().front());
  return found == command->flagWords.end() ? nullptr : &found->second;
}

// `name` comes without its dashes. Positionals are skipped, so they can't be matched as flags.
CLI::Option* findOption(CLI::App& app, const std::string& name, bool isLong) {
  for (CLI::Option* option : app.get_options()) {
    if (option->get_positional()) continue;
    const auto& names = isLong ? option->get_lnames() : option->get_snames();
    if (std::find(names.begin(), names.end(), name) != names.end()) return option;
  }
  return nullptr;
}

std::string unknownFlag(CLI::App& app, const std::string& commandName, const std::string& word) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    if (!option->get_positional()) names.push_back(longName(*option));
  }
  std::string message = fmt::format("unknown flag {}: {} takes {}", quote(word), commandName, listed(names));
  // Only a long flag gets a suggestion, compared without dashes against the long names; a mistyped
  // short one gets just the list.
  if (word.starts_with("--")) {
    std::vector<std::string_view> known;
    for (const std::string& name : names) {
      if (name.starts_with("--")) known.push_back(std::string_view(name).substr(2));
    }
    if (const auto closest = ClosestName(std::string_view(word).substr(2), known))
      message += fmt::format("; did you mean {}?", quote("--" + std::string(*closest)));
  }
  return message;
}

// Whether the option takes `value`, tried on the option alone. CLI11
// converts into the bound variable, which the real parse overwrites.
bool takes(CLI::Option& option, const Command* command, const std::string& value) {
  if (const auto* words = fixedWords(option, command)) {
    return std::find(words->begin(), words->end(), value) != words->end();
  }
  // Results are cleared before the trial and on both ways out, so the tried value is not left on
  // the option to be counted again by the real parse.
  option.clear();
  option.add_result(value);
  try {
    option.run_callback();
  } catch (const CLI::ParseError&) {
    option.clear();
    return false;
  }
  option.clear();
  return true;
}

// A negative number is a value, not a flag.
bool looksLikeFlag(const std::string& word) {
  // A lone "-" is not a flag either, while "--" counts as one and so can't serve as a flag's
  // value.
  return word.size() > 1 && word.front() == '-' && !(word[1] >= '0' && word[1] <= '9');
}

}  // namespace

// Fixed words come before the type name, so a text option limited to certain words lists them
// rather than saying "a text". A type name set at registration is returned as it stands.
std::string FlagAccepts(const CLI::Option& option, const Command* command) {
  if (isSwitch(option)) return "no value";
  if (const auto* words = fixedWords(option, command)) return "one of " + listed(*words);
  const std::string type = option.get_type_name();
  if (type == "TEXT") return "a text";
  if (type == "UINT") return "a whole number, 0 or more";
  if (type == "INT") return "a whole number";
  if (type == "FLOAT") return "a number";
  if (type == "BOOLEAN") return "true or false";
  return type;
}

Result<std::vector<std::string>> CheckFlags(CLI::App& app, const Command* command, const std::string& commandName,
                                            const std::vector<std::string>& words) {
  std::vector<std::string> checked;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // From "--" on, the words are copied unchecked, the marker included, so CLI11 also stops
    // reading flags there.
    if (word == "--") {
      checked.insert(checked.end(), words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
      break;
    }
    if (!looksLikeFlag(word)) {
      checked.push_back(word);
      continue;
    }
    const bool isLong = word.starts_with("--");
    // For "--limit=5" the "=" is at 7, giving the name "limit" and the value "5". Without "=", the
    // count stays far past the word's end and substr stops there.
    const std::size_t nameEnd = isLong ? word.find('=') : 2;
    const std::string name = word.substr(isLong ? 2 : 1, isLong ? nameEnd - 2 : 1);
    std::optional<std::string> value;
    if (isLong && nameEnd != std::string::npos) value = word.substr(nameEnd + 1);
    // Both "-ofile" and "-o=file" give the value "file".
    if (!isLong && word.size() > 2) value = word.substr(word[2] == '=' ? 3 : 2);

    CLI::Option* option = findOption(app, name, isLong);
    if (option == nullptr)
      return Fail(unknownFlag(app, commandName, isLong ? word.substr(0, nameEnd) : word.substr(0, 2)));
    const std::string flag = longName(*option);
    if (isSwitch(*option)) {
      // This also refuses grouped short switches: in "-ab" the "b" is read as a value given to
      // "-a".
      if (value) return Fail(fmt::format("flag {} takes no value, not {}", flag, quote(*value)));
      checked.push_back(flag);
      continue;
    }
    if (!value) {
      // The next word is taken as the value unless it looks like a flag: "--limit -5" passes on to
      // the value check, "--limit --yes" fails here.
      if (i + 1 == words.size() || looksLikeFlag(words[i + 1])) {
        return Fail(fmt::format("flag {} needs a value: {}", flag, FlagAccepts(*option, command)));
      }
      value = words[++i];
    }
    if (!takes(*option, command, *value)) {
      return Fail(fmt::format("flag {} takes {}, not {}", flag, FlagAccepts(*option, command), quote(*value)));
    }
    checked.push_back(flag + "=" + *value);
  }
  return checked;
}

}  // namespace lumvex::cli
