#pragma once

#include <CLI/CLI.hpp>

#include <map>
#include <memory>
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
  CommandTree(std::string name, std::string shortText);

  // Attaches a sub-command. Returns its CLI11 record so flags can be added.
  CLI::App& Add(Command command);

  // Runs one command line (without the program name).
  Result<void> Execute(const std::vector<std::string>& args, prompt::Console& console, std::stop_token stop,
                       const RunOptions& options);

  // The help text of a sub-command, or of the root for an empty name.
  std::string Help(const std::string& name) const;

  // Sub-command names in ascending order, and their records.
  std::vector<std::string> Names() const;
  bool Contains(const std::string& name) const { return commands_.contains(name); }
  const Command& Find(const std::string& name) const { return commands_.at(name).command; }
  const CLI::App& App(const std::string& name) const { return *commands_.at(name).app; }
  const std::string& RootName() const { return name_; }

 private:
  struct Entry {
    Command command;
    CLI::App* app = nullptr;
    std::shared_ptr<std::vector<std::string>> args;
    std::shared_ptr<bool> yes;
  };

  Result<void> checkKnownCommand(const std::vector<std::string>& args) const;
  // Lets CLI11 parse the words; true when help is to be shown.
  Result<bool> parse(const std::vector<std::string>& args);
  Result<bool> parseWords(const std::vector<std::string>& args);

  std::string name_;
  std::string shortText_;
  CLI::App app_;
  std::map<std::string, Entry> commands_;
};

}  // namespace lumvex::cli
