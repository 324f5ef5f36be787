/*
 * Builds the help pages as text from the command tree and the CLI11 options. CommandTree::Help
 * makes either the general page with its command list or the page of one command, and both end
 * their flag list through flagsSection.
 */
#include <fmt/format.h>

#include <algorithm>

#include "cli/command_tree.h"

namespace lumvex::cli {
namespace {

// "  -i, --index <value>" style names of a flag.
std::string flagNames(const CLI::Option& option) {
  std::vector<std::string> names;
  for (const auto& s : option.get_snames()) names.push_back("-" + s);
  for (const auto& l : option.get_lnames()) names.push_back("--" + l);
  std::string text;
  for (const auto& n : names) text += (text.empty() ? "" : ", ") + n;
  // The minimum decides, so an option whose value may be left out is shown without <value>.
  if (option.get_items_expected_min() != 0) text += " <value>";
  return text;
}

std::string flagsSection(const CLI::App& app) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const CLI::Option* option : app.get_options()) {
    // CLI11 hides an option by giving it an empty group, so such options stay out of the list.
    if (option->get_group().empty() || option->get_positional()) continue;
    rows.emplace_back(flagNames(*option), option->get_description());
  }
  std::size_t width = 0;
  // The widest name sets the column. If that is "-i, --index <value>", 19 characters, then "--yes"
  // is padded to 19 and the descriptions line up.
  for (const auto& [names, text] : rows) width = std::max(width, names.size());
  std::string out = "Flags:\n";
  for (const auto& [names, text] : rows) out += fmt::format("  {:<{}}   {}\n", names, width, text);
  return out;
}

}  // namespace

std::string CommandTree::Help(const std::string& name) const {
  std::string out;
  if (name.empty()) {
    out += shortText_ + "\n\nUsage:\n  " + name_ + " [command]\n\nAvailable Commands:\n";
    std::size_t width = 0;
    for (const auto& n : Names()) width = std::max(width, n.size());
    for (const auto& n : Names()) {
      // Padding leaves trailing blanks when a command has no short text, so they are stripped
      // before the newline.
      out += fmt::format("  {:<{}}  {}", n, width, Find(n).shortText);
      while (out.back() == ' ') out.pop_back();
      out += '\n';
    }
    out += "\n" + flagsSection(app_);
    out += fmt::format("\nUse \"{} [command] --help\" for more information about a command.\n", name_);
    return out;
  }
  const Command& command = Find(name);
  const std::string& description = command.longText.empty() ? command.shortText : command.longText;
  if (!description.empty()) out += description + "\n\n";
  out += "Usage:\n  " + name_ + " " + command.use + "\n";
  if (!command.aliases.empty())
    out += fmt::format("\nAliases:\n  {}, {}\n", command.Name(), fmt::join(command.aliases, ", "));
  if (!command.example.empty()) out += "\nExamples:\n" + command.example + "\n";
  out += "\n" + flagsSection(App(name));
  return out;
}

}  // namespace lumvex::cli
