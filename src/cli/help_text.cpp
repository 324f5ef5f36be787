#include <fmt/format.h>

#include <algorithm>

#include "base/display_width.h"
#include "cli/command_tree.h"

namespace lumvex::cli {
namespace {

// The fewest columns a wrapped description is given beside its names;
// with less room it goes below them, this far in.
constexpr std::size_t kNarrowest = 20;
constexpr std::size_t kBelowIndent = 6;

// `text` wrapped to `width` columns, each line after a line break in it
// too; every line but the first starts with `indent` blanks.
std::string wrapped(std::string_view text, std::size_t width, std::size_t indent) {
  std::string out;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string lines = WrapWords(text.substr(start, end - start), width);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      out += lines[i];
      if (lines[i] == '\n') out += std::string(indent, ' ');
    }
    start = end + 1;
    if (start <= text.size()) out += "\n" + std::string(indent, ' ');
  }
  return out + '\n';
}

// A paragraph of its own, wrapped to the terminal's width when there is one.
std::string paragraph(std::string_view text, std::optional<std::size_t> columns) {
  return columns ? wrapped(text, std::max(*columns, kNarrowest), 0) : std::string(text) + '\n';
}

// One row of names and their text: the text in a column of its own,
// wrapped to the terminal's width when there is one.
std::string row(std::string_view names, std::size_t namesWidth, std::size_t gap, std::string_view text,
                std::optional<std::size_t> columns) {
  std::string head = fmt::format("  {:<{}}{}", names, namesWidth, std::string(gap, ' '));
  const std::size_t indent = head.size();
  if (!columns || text.empty()) return head + std::string(text) + '\n';
  if (*columns >= indent + kNarrowest) return head + wrapped(text, *columns - indent, indent);
  const std::size_t width = *columns > kBelowIndent + kNarrowest ? *columns - kBelowIndent : kNarrowest;
  return fmt::format("  {}\n{}{}", names, std::string(kBelowIndent, ' '), wrapped(text, width, kBelowIndent));
}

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

std::string flagsSection(const CLI::App& app, std::optional<std::size_t> columns) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_group().empty() || option->get_positional()) continue;
    rows.emplace_back(flagNames(*option), option->get_description());
  }
  std::size_t width = 0;
  for (const auto& [names, text] : rows) width = std::max(width, names.size());
  std::string out = "Flags:\n";
  for (const auto& [names, text] : rows) out += row(names, width, 3, text, columns);
  return out;
}

}  // namespace

std::string CommandTree::Help(const std::string& name, std::optional<std::size_t> columns) const {
  std::string out;
  if (name.empty()) {
    out += paragraph(shortText_, columns) + "\nUsage:\n  " + name_ + " [command]\n\nAvailable Commands:\n";
    std::size_t width = 0;
    for (const auto& n : Names()) width = std::max(width, n.size());
    for (const auto& n : Names()) {
      // A command without a summary ends at its name.
      std::string line = row(n, width, 2, Find(n).shortText, columns);
      line.pop_back();
      while (line.back() == ' ') line.pop_back();
      out += line + '\n';
    }
    out += "\n" + flagsSection(app_, columns);
    out += "\n" +
           paragraph(fmt::format("Use \"{} [command] --help\" for more information about a command.", name_), columns);
    return out;
  }
  const Command& command = Find(name);
  const std::string& description = command.longText.empty() ? command.shortText : command.longText;
  if (!description.empty()) out += paragraph(description, columns) + "\n";
  out += "Usage:\n  " + name_ + " " + command.use + "\n";
  if (!command.aliases.empty())
    out += fmt::format("\nAliases:\n  {}, {}\n", command.Name(), fmt::join(command.aliases, ", "));
  if (!command.example.empty()) out += "\nExamples:\n" + command.example + "\n";
  out += "\n" + flagsSection(App(name), columns);
  return out;
}

}  // namespace lumvex::cli
