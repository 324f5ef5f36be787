/*
 * Drives a command line from its raw words to the handler's exit code. Add records each
 * sub-command with the storage CLI11 writes its arguments and common flags to. Execute then checks
 * the words, lets CLI11 parse them, answers help and version requests itself, and otherwise sets
 * up the services, session and context for the one selected command. Each parse resets the shared
 * storage first, and Execute reads it only after the last parse. The steps before the handler are
 * ordered, since later ones depend on the directory and settings left by earlier ones.
 */
#include "cli/command_tree.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "base/closest_name.h"
#include "base/quote.h"
#include "cli/flag_check.h"
#include "cli/project_root.h"
#include "cli/session.h"

namespace lumvex::cli {
// app_ is built from the members, not the parameters, which have been moved from by then. This
// needs name_ and shortText_ to stay declared before app_ in the class.
CommandTree::CommandTree(std::string name, std::string shortText, std::string versionText)
    : name_(std::move(name)),
      shortText_(std::move(shortText)),
      versionText_(std::move(versionText)),
      app_(shortText_, name_) {
  // Allows no sub-command, so that a bare line or --version parses, and at most one.
  app_.require_subcommand(0, 1);
  app_.set_help_flag("-h,--help", "help for " + name_);
  versionFlag_ = app_.add_flag("--version")->description("version for " + name_);
}

CLI::App& CommandTree::Add(Command command) {
  // Copied out first because `command` is moved into its entry at the end, while the name is still
  // needed as the key.
  const std::string name = command.Name();
  CLI::App* sub = app_.add_subcommand(name, command.shortText);
  sub->set_help_flag("-h,--help", "help for " + name);
  for (const std::string& alias : command.aliases) {
    sub->alias(alias);
    aliases_[alias] = name;
  }
  // CLI11 keeps a reference to the vector itself, so it lives on the heap: moving the shared
  // pointer into the entry leaves its address unchanged. The flags below are held the same way.
  auto args = std::make_shared<std::vector<std::string>>();
  // Positional arguments are collected for the handler; the empty group
  // keeps them out of the generated help.
  sub->add_option("args", *args)->group("");
  // Flags added from here on: given twice, the last value wins.
  sub->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // Made for each command, even one that does not offer the flags, so that parseWords and Execute
  // can dereference them without a null check.
  auto yes = std::make_shared<bool>(false);
  auto force = std::make_shared<bool>(false);
  auto verbose = std::make_shared<bool>(false);
  if (command.asks) {
    sub->add_flag("-y,--yes", *yes, "answer every confirmation with its default");
    sub->add_flag("--force", *force, "replace files lumvex did not install (each kept as <name>.lumvex-old)");
    sub->add_flag("-v,--verbose", *verbose, "show every package of a plan, the unchanged ones too");
  }
  auto noCache = std::make_shared<bool>(false);
  if (command.fetchesFiles)
    sub->add_flag("--no-cache", *noCache, "download every file; leave the download cache alone");
  auto offline = std::make_shared<bool>(false);
  if (command.worksOffline) {
    sub->add_flag("--offline", *offline, "connect to nothing: take every file from the download cache");
  }
  commands_[name] = Entry{.command = std::move(command),
                          .app = sub,
                          .args = std::move(args),
                          .yes = std::move(yes),
                          .force = std::move(force),
                          .verbose = std::move(verbose),
                          .noCache = std::move(noCache),
                          .offline = std::move(offline)};
  return *sub;
}

// Tries a near spelling first, then a beginning: a word too short to count as a slip can still
// lead to the first name in ascending order that starts with it. The empty word is excluded
// because it begins every name. Hidden commands and aliases are not suggested.
std::optional<std::string> CommandTree::Closest(const std::string& word) const {
  const std::vector<std::string> names = Names();
  const std::vector<std::string_view> known(names.begin(), names.end());
  if (const auto closest = ClosestName(word, known)) return std::string(*closest);
  for (const std::string& name : names) {
    if (!word.empty() && name.starts_with(word)) return name;
  }
  return std::nullopt;
}

std::vector<std::string> CommandTree::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : commands_) {
    if (!entry.command.hidden) names.push_back(name);
  }
  return names;
}

Result<void> CommandTree::checkKnownCommand(const std::string& word) const {
  if (Contains(word)) return {};
  std::string message = fmt::format("unknown command {} for {}", quote(word), quote(name_));
  if (const auto closest = Closest(word)) message += fmt::format("; did you mean {}?", quote(*closest));
  return Fail(std::move(message));
}

Result<std::vector<std::string>> CommandTree::checkFlags(const std::vector<std::string>& args) {
  // The first word without a leading dash is the command and splits the line: what precedes it is
  // checked against the root's flags, what follows against the command's. For "cache prune
  // --max-size 2GiB" the root part is empty and the rest after "cache" goes to that command. A
  // root flag therefore cannot take its value as a separate word.
  const auto commandWord =
      std::find_if(args.begin(), args.end(), [](const std::string& word) { return !word.starts_with('-'); });
  LUMVEX_TRY_ASSIGN(std::vector<std::string> checked,
                    CheckFlags(app_, nullptr, name_, std::vector<std::string>(args.begin(), commandWord)));
  // Must come before the iterator is dereferenced; a line of root flags alone, or an empty one,
  // ends here.
  if (commandWord == args.end()) return checked;
  LUMVEX_TRY(checkKnownCommand(*commandWord));
  Entry& entry = commands_.at(canonical(*commandWord));
  LUMVEX_TRY_ASSIGN(
      std::vector<std::string> commandWords,
      CheckFlags(*entry.app, &entry.command, *commandWord, std::vector<std::string>(commandWord + 1, args.end())));
  checked.push_back(*commandWord);
  checked.insert(checked.end(), commandWords.begin(), commandWords.end());
  return checked;
}

Result<bool> CommandTree::parseWords(const std::vector<std::string>& args) {
  // CLI11 writes only the values a line contains, so without this reset a second parse would still
  // see arguments and flags from the one before.
  for (auto& [name, entry] : commands_) {
    entry.args->clear();
    *entry.yes = false;
    *entry.noCache = false;
    *entry.offline = false;
    *entry.force = false;
    *entry.verbose = false;
  }
  // CLI11's parse for a vector expects the words in reverse order and consumes them, hence a
  // reversed copy.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app_.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so its handler has to stay first; otherwise a request
    // for help would be reported as a failure.
    return true;
  } catch (const CLI::ParseError& e) {
    return Fail(e.what());
  }
  return false;
}

Result<bool> CommandTree::parse(const std::vector<std::string>& args) {
  LUMVEX_TRY_ASSIGN(const bool helpAsked, parseWords(args));
  if (!helpAsked) return false;
  // CLI11 answers the help flag before it looks at the other flags; the
  // line must parse without it too, so that a bad flag beside -h is still
  // an error.
  std::vector<std::string> withoutHelp;
  std::ranges::copy_if(args, std::back_inserter(withoutHelp),
                       [](const std::string& word) { return word != "-h" && word != "--help"; });
  // Only success matters here, so the value is dropped. This second parse also replaces CLI11's
  // state, and Execute reads the selected command from it when it prints the help.
  LUMVEX_TRY(parseWords(withoutHelp));
  return true;
}

Result<int> CommandTree::Execute(const std::vector<std::string>& args, prompt::Console& console, std::stop_token stop,
                                 const RunOptions& options) {
  LUMVEX_TRY_ASSIGN(const std::vector<std::string> words, checkFlags(args));
  LUMVEX_TRY_ASSIGN(const bool helpAsked, parse(words));
  if (helpAsked) {
    const auto selected = app_.get_subcommands();
    console.Out() << Help(selected.empty() ? std::string() : selected.front()->get_name(), console.Columns());
    return kExitDone;
  }

  const auto selected = app_.get_subcommands();
  // --version counts only without a sub-command; beside one it is accepted and the command runs.
  if (selected.empty() && versionFlag_->count() > 0) {
    console.Out() << versionText_;
    return kExitDone;
  }
  if (selected.empty()) {
    console.Out() << Help("", console.Columns());
    return kExitDone;
  }
  // get_name gives the command's own name even if an alias was typed, so it is a valid key of
  // commands_.
  Entry& entry = commands_.at(selected.front()->get_name());
  // Comes before the argument count and the project checks so that their errors are reported as
  // JSON too. Commands without a --json flag give a null option.
  if (const CLI::Option* json = entry.app->get_option_no_throw("--json"); json != nullptr && json->count() > 0) {
    console.ReportErrorsAsJson();
  }
  Services services(options, console);
  Session session(console);
  CommandContext context{console, std::move(stop), options, services, session, *entry.args};
  if (context.args.size() < entry.command.minArgs) {
    return Fail(
        fmt::format("requires at least {} arg(s), only received {}", entry.command.minArgs, context.args.size()));
  }
  // Commands with a pre-run check work on a project, which may lie above
  // the folder they were started in.
  Result<std::optional<WorkingDirectoryScope>> inProject =
      entry.command.preRun ? enterEnclosingProject(console) : Result<std::optional<WorkingDirectoryScope>>();
  // `inProject` has to stay a local of this function: the working directory is restored when it is
  // destroyed, which must not happen before the handler returns. It is empty for commands without
  // a pre-run check, which stay where they were started.
  if (!inProject) return Fail(std::move(inProject).error());
  // Taken after entering the project's directory and before the pre-run check, so the check and
  // the handler both run while the project is held.
  if (entry.command.changesProject) LUMVEX_TRY(session.TakeProject());
  if (*entry.yes) console.AnswerWithDefaults();
  context.force = *entry.force;
  if (*entry.noCache) services.BypassCache();
  if (*entry.offline) services.GoOffline();
  // Found now, before a command moves to another directory (import --dir).
  if (entry.command.fetchesFiles) (void)services.Cache();
  if (*entry.verbose) console.ShowEveryRow();
  // A failed check returns here and the handler does not run. The flags above are applied first,
  // so the check already sees them.
  if (entry.command.preRun) LUMVEX_TRY(entry.command.preRun(context));
  LUMVEX_TRY(entry.command.run(context));
  // Still kExitDone unless the check or the handler changed it, for example to kExitFindings;
  // errors have left through LUMVEX_TRY before this point.
  return context.exitCode;
}

}  // namespace lumvex::cli
