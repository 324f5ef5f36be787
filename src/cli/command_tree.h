#pragma once

#include <CLI/CLI.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"

namespace lumvex::cli {

// The root command and its sub-commands on top of CLI11. CLI11 splits the
// command line, parses flags and handles --help; this class adds what the
// program relies on beyond it: the unknown-command error, the rule on the
// number of positional arguments, the pre-run check, and help texts built
// from the command records.
class CommandTree {
 public:
  // `versionText` is what --version on the root prints.
  CommandTree(std::string name, std::string shortText, std::string versionText);

  // Attaches a sub-command. Returns its CLI11 record so flags can be added.
  CLI::App& Add(Command command);

  // Runs one command line (without the program name); on success gives the
  // exit code.
  Result<int> Execute(const std::vector<std::string>& args, prompt::Console& console, std::stop_token stop,
                      const RunOptions& options);

  // The help text of a sub-command, or of the root for an empty name; its
  // descriptions wrapped to `columns` when given (a terminal's width).
  std::string Help(const std::string& name, std::optional<std::size_t> columns = std::nullopt) const;

  // Names of the sub-commands help and completion show, in ascending
  // order, and the records of all.
  std::vector<std::string> Names() const;
  // The command a mistyped word most likely meant: the closest name by the
  // one measure of slips used everywhere, else one the word begins.
  std::optional<std::string> Closest(const std::string& word) const;
  // These take a command's name or one of its aliases.
  bool Contains(const std::string& name) const { return commands_.contains(canonical(name)); }
  const Command& Find(const std::string& name) const { return commands_.at(canonical(name)).command; }
  const CLI::App& App(const std::string& name) const { return *commands_.at(canonical(name)).app; }
  const std::string& RootName() const { return name_; }

 private:
  struct Entry {
    Command command;
    CLI::App* app = nullptr;
    std::shared_ptr<std::vector<std::string>> args;
    std::shared_ptr<bool> yes;
    std::shared_ptr<bool> force;
    std::shared_ptr<bool> verbose;
    std::shared_ptr<bool> noCache;
    std::shared_ptr<bool> offline;
  };

  // The command's name for a name or an alias.
  const std::string& canonical(const std::string& word) const {
    const auto alias = aliases_.find(word);
    return alias == aliases_.end() ? word : alias->second;
  }
  Result<void> checkKnownCommand(const std::string& word) const;
  // The words with flags checked by CheckFlags, root flags first.
  Result<std::vector<std::string>> checkFlags(const std::vector<std::string>& args);
  // Lets CLI11 parse the words; true when help is to be shown.
  Result<bool> parse(const std::vector<std::string>& args);
  Result<bool> parseWords(const std::vector<std::string>& args);

  std::string name_;
  std::string shortText_;
  std::string versionText_;
  CLI::App app_;
  CLI::Option* versionFlag_ = nullptr;
  std::map<std::string, Entry> commands_;
  std::map<std::string, std::string> aliases_;
};

}  // namespace lumvex::cli
