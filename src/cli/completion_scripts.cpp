/*
 * Turns the command tree into completion scripts for four shells. Helpers read a command's flags,
 * aliases and argument values from the tree into plain strings, and each generator loops over the
 * commands and pastes those strings into a script template. The scripts are static text except for
 * manifest entries, which they fetch by calling the program's hidden command while the user
 * completes. Every value goes through the quoting helper of its shell, and in the fmt templates a
 * doubled brace stands for one brace of the script.
 */
#include "cli/completion_scripts.h"

#include <fmt/format.h>

#include <optional>

namespace lumvex::cli {
namespace {

// One flag of one command, gathered from two places: the names, description and arity come from
// the CLI11 option, the words and files from the tables of the command. With takesValue set and
// both words and files empty, the value is free text and gets no candidates.
struct Flag {
  std::string shortName;  // without "-", may be empty
  std::string longName;   // without "--"
  std::string description;
  bool takesValue = false;
  std::vector<std::string> words;  // the values it takes, when a fixed set
  std::string files;               // the files it takes, as Values::files says
};

std::vector<Flag> flagsOf(const CommandTree& tree, const std::string& name) {
  const Command& command = tree.Find(name);
  std::vector<Flag> flags;
  for (const CLI::Option* option : tree.App(name).get_options()) {
    // Positional arguments are completed through Command::arguments instead. An option with only a
    // short name is skipped, because the long name is the key for the lookups below.
    if (option->get_positional() || option->get_lnames().empty()) continue;
    // Only the first short and the first long name are used; further names of an option do not
    // complete. CLI11 reports a minimum of 0 items for a plain flag, which makes takesValue false.
    Flag flag{option->get_snames().empty() ? "" : option->get_snames().front(), option->get_lnames().front(),
              option->get_description(), option->get_items_expected_min() != 0};
    // The key is the first long name without its dashes. A table entry under any other spelling is
    // not found, and the flag then completes as if it had no fixed words.
    if (const auto words = command.flagWords.find(flag.longName); words != command.flagWords.end()) {
      flag.words = words->second;
    }
    if (const auto files = command.flagFiles.find(flag.longName); files != command.flagFiles.end()) {
      flag.files = files->second;
    }
    flags.push_back(std::move(flag));
  }
  return flags;
}

// The fixed words a command takes as its first positional argument.
std::vector<std::string> argumentWords(const CommandTree& tree, const std::string& name) {
  const Values& values = tree.Find(name).arguments;
  // commandNames wins over a word list. The names come without aliases, unlike the list that
  // commandWords builds for the command position.
  return values.commandNames ? tree.Names() : values.words;
}

bool takesManifestEntries(const CommandTree& tree, const std::string& name) {
  // The entries depend on the project the user stands in, so a script cannot hold them; it asks
  // the program for them at completion time.
  return tree.Find(name).arguments.manifestEntries;
}

// The files a command takes as positional arguments, as Values::files says.
std::string_view argumentFiles(const CommandTree& tree, const std::string& name) {
  // The view owns no text, so use it only while the tree is alive and unchanged.
  return tree.Find(name).arguments.files;
}

// The glob of the files completion offers for `files` (Values::files).
std::string fileGlob(std::string_view files) { return files == "*" ? "*" : "*." + std::string(files); }

// A command's name followed by its aliases.
std::vector<std::string> namesOf(const CommandTree& tree, const std::string& name) {
  // The name comes first, and a command without aliases yields just that one word.
  std::vector<std::string> names{name};
  const auto& aliases = tree.Find(name).aliases;
  names.insert(names.end(), aliases.begin(), aliases.end());
  return names;
}

// Every word that names a command, each name followed by its aliases.
std::vector<std::string> commandWords(const CommandTree& tree) {
  std::vector<std::string> words;
  for (const auto& name : tree.Names()) {
    const auto names = namesOf(tree, name);
    words.insert(words.end(), names.begin(), names.end());
  }
  return words;
}

// The case pattern of a command in bash and zsh: its name or an alias.
std::string casePattern(const CommandTree& tree, const std::string& name) {
  std::string pattern;
  // The bar separates alternatives in a shell case pattern: a command "remove" with an alias "rm"
  // would give "remove|rm".
  for (const auto& word : namesOf(tree, name)) pattern += (pattern.empty() ? "" : "|") + word;
  return pattern;
}

// The hidden command that lists the manifest's entries.
constexpr std::string_view kEntriesCommand = "__manifest-entries";

// The shells split the result at blanks again, so a word that itself holds a blank would turn into
// two candidates.
std::string join(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Single quotes for shell words; descriptions never hold a quote today, but
// a future one must not break the script.
std::string shellQuote(const std::string& text) {
  std::string out = "'";
  // A quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
  // added and the string reopened: don't becomes 'don'\''t'. Empty text becomes '', which still
  // counts as one shell word.
  for (char c : text) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The options of fish's `complete` that offer `files` (Values::files): the
// script turns file names off for everything else. Files of one extension
// come from the script's own function, which keeps fish's suffix completion
// to those files and the folders that lead to them, as bash and zsh do.
std::string fishFiles(const std::string& root, std::string_view files) {
  if (files.empty()) return "";
  if (files == "*") return " -F";
  // For root "lumvex" and files "toml" this gives -a '(__lumvex_files .toml)'. The quotes keep
  // fish from running the function when the script is loaded; it runs when a completion is asked
  // for.
  return fmt::format(" -a {}", shellQuote(fmt::format("(__{}_files .{})", root, files)));
}

// The options of fish's `complete` for the value a flag takes: its words,
// its files, or nothing (free text); a flag without a value has none.
std::string fishValue(const std::string& root, const Flag& flag) {
  // In fish, -r says that a value must follow, and -x says the same and also keeps file names out.
  // Files are tested before words, so a flag with both offers its files.
  if (!flag.takesValue) return "";
  if (flag.files == "*") return " -r -F";
  if (!flag.files.empty()) return " -x" + fishFiles(root, flag.files);
  return flag.words.empty() ? " -x" : " -x -a " + shellQuote(join(flag.words));
}

// The name zsh shows for the positional arguments of a command that takes
// free text ("add <project> [project...]": "project"); none when it takes
// none.
std::optional<std::string> freeArgumentName(const Command& command) {
  // For "add <project> [project...]" the first blank is at 3 and the next at 13, so 9 characters
  // from position 4 are taken, "<project>", and stripping the brackets leaves "project". Without a
  // second blank the count is larger than the rest of the string, and substr stops at its end.
  const std::size_t blank = command.use.find(' ');
  if (blank == std::string::npos) return std::nullopt;
  std::string name = command.use.substr(blank + 1, command.use.find(' ', blank + 1) - blank - 1);
  std::erase_if(name, [](char c) { return c == '<' || c == '>' || c == '[' || c == ']' || c == '.'; });
  return name;
}

// A PowerShell word in single quotes, a quote in it doubled.
std::string psQuote(const std::string& text) {
  std::string out = "'";
  // PowerShell has no backslash escape here, a doubled quote stands for one: don't becomes
  // 'don''t'.
  for (char c : text) out += (c == '\'') ? std::string("''") : std::string(1, c);
  return out + "'";
}

// "@('a', 'b')"
std::string psArray(const std::vector<std::string>& words) {
  // The @() form stays an array for a single word and for none at all, so the script can use the
  // same operators on every list.
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : ", ") + psQuote(w);
  return "@(" + out + ")";
}

}  // namespace

// Builds one case arm per command that sets shell variables, and a fixed function that picks the
// candidates from them. A value flag also adds an arm to an inner case on the previous word, which
// overrides the general candidates.
std::string BashCompletion(const CommandTree& tree) {
  const std::string root = tree.RootName();
  std::string cases;
  for (const auto& name : tree.Names()) {
    std::vector<std::string> flagWords;
    std::string valueCases;
    for (const auto& f : flagsOf(tree, name)) {
      std::string names = "--" + f.longName;
      if (!f.shortName.empty()) {
        flagWords.push_back("-" + f.shortName);
        // Both spellings share one arm, so -f and --format would be matched by the pattern
        // "-f|--format".
        names = "-" + f.shortName + "|" + names;
      }
      flagWords.push_back("--" + f.longName);
      // For a flag --format with the words a and b this adds: --format) values='a b' ;;
      if (!f.words.empty()) valueCases += fmt::format(" {}) values={} ;;", names, shellQuote(join(f.words)));
      if (!f.files.empty()) valueCases += fmt::format(" {}) valuefiles={} ;;", names, shellQuote(fileGlob(f.files)));
      // Any other value is the user's to type.
      if (f.takesValue && f.words.empty() && f.files.empty()) valueCases += fmt::format(" {}) return 0 ;;", names);
    }
    const std::string_view files = argumentFiles(tree, name);
    // The arm is left open here, since the inner case may still have to go into it; the closing ;;
    // follows after that.
    cases += fmt::format("    {}) flags={}; words={}; entries={}; files={}\n", casePattern(tree, name),
                         shellQuote(join(flagWords)), shellQuote(join(argumentWords(tree, name))),
                         takesManifestEntries(tree, name) ? 1 : 0, files.empty() ? "''" : shellQuote(fileGlob(files)));
    if (!valueCases.empty()) cases += fmt::format("      case \"$prev\" in{} esac\n", valueCases);
    cases += "      ;;\n";
  }
  // The delimiter "script" is needed because the bash text contains a parenthesis followed by a
  // quote, which would end a plain raw string. The order of the tests in the script matters: the
  // value of the previous flag comes first, then flags when the word starts with a dash, then
  // entries, files and fixed words. The loop stops with i at the command, so with the command at 1
  // the words are offered only while the cursor is at word 2.
  return fmt::format(R"script(# bash completion for {0}
# Folders, and the files in reach that match the glob $1.
_{0}_files() {{
  compopt -o filenames 2>/dev/null
  local IFS=$'\n'
  if [[ "$1" == "*" ]]; then
    COMPREPLY=($(compgen -f -- "$cur"))
  else
    COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X "!$1" -- "$cur"))
  fi
}}
_{0}() {{
  local cur="${{COMP_WORDS[COMP_CWORD]}}" prev="${{COMP_WORDS[COMP_CWORD-1]}}"
  local command="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case "${{COMP_WORDS[i]}}" in
      -*) ;;
      *) command="${{COMP_WORDS[i]}}"; break ;;
    esac
  done
  if [[ -z "$command" ]]; then
    if [[ "$cur" == -* ]]; then
      COMPREPLY=($(compgen -W "-h --help --version" -- "$cur"))
    else
      COMPREPLY=($(compgen -W {1} -- "$cur"))
    fi
    return 0
  fi
  local flags="" words="" entries=0 values="" files="" valuefiles=""
  case "$command" in
{2}  esac
  if [[ -n "$valuefiles" ]]; then
    _{0}_files "$valuefiles"
  elif [[ -n "$values" ]]; then
    COMPREPLY=($(compgen -W "$values" -- "$cur"))
  elif [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "$flags" -- "$cur"))
  elif [[ $entries -eq 1 ]]; then
    COMPREPLY=($(compgen -W "$("${{COMP_WORDS[0]}}" {3} 2>/dev/null)" -- "$cur"))
  elif [[ -n "$files" ]]; then
    _{0}_files "$files"
  elif [[ -n "$words" && $i -eq $((COMP_CWORD - 1)) ]]; then
    COMPREPLY=($(compgen -W "$words" -- "$cur"))
  fi
  return 0
}}
complete -F _{0} {0}
)script",
                     root, shellQuote(join(commandWords(tree))), cases, kEntriesCommand);
}

// Writes one _arguments call per command, with a quoted spec for each flag spelling and for the
// positional arguments. Each spec is added with a leading blank, so a command without any ends up
// as a bare _arguments call.
std::string ZshCompletion(const CommandTree& tree) {
  const std::string root = tree.RootName();
  std::string commandList;
  std::string cases;
  for (const auto& name : tree.Names()) {
    for (const auto& word : namesOf(tree, name)) {
      // _describe splits an entry at its first colon into the word and its description, so a
      // command name must not hold a colon.
      commandList += fmt::format("    {}\n", shellQuote(word + ":" + tree.Find(name).shortText));
    }
    std::string specs;
    for (const auto& f : flagsOf(tree, name)) {
      const std::string choices = f.words.empty() ? "" : "(" + join(f.words) + ")";
      // Files win over fixed words. With neither, the action stays empty, and the flag takes a
      // value for which nothing is suggested.
      const std::string action = f.files.empty() ? choices : "_files -g \"" + fileGlob(f.files) + "\"";
      const std::string value = f.takesValue ? ":" + f.longName + ":" + action : "";
      // Each name of a flag gets its own spec; both exclude each other.
      const std::string exclusive = f.shortName.empty() ? "" : "(-" + f.shortName + " --" + f.longName + ")";
      if (!f.shortName.empty()) {
        // With short name f, long name format, description D and the words a and b, the spec is
        // '(-f --format)-f[D]:format:(a b)'.
        specs += " " + shellQuote(exclusive + "-" + f.shortName + "[" + f.description + "]" + value);
      }
      specs += " " + shellQuote(exclusive + "--" + f.longName + "[" + f.description + "]" + value);
    }
    const auto words = argumentWords(tree, name);
    // The leading 1 ties the words to the first argument after the command, while the specs with a
    // star below cover all the remaining ones.
    if (!words.empty()) specs += fmt::format(" {}", shellQuote("1:argument:(" + join(words) + ")"));
    if (const std::string_view files = argumentFiles(tree, name); !files.empty()) {
      specs += " " + shellQuote("*:file:_files -g \"" + fileGlob(files) + "\"");
    }
    // The spec is in single quotes, so $program and the call are left as text until zsh completes.
    // The (f) flag splits the output at line ends, one entry per line.
    if (takesManifestEntries(tree, name)) {
      specs += fmt::format(
          " {}", shellQuote(fmt::format("*:entry:(${{(f)\"$($program {} 2>/dev/null)\"}})", kEntriesCommand)));
    }
    // Without a spec for them, free words before the cursor would end the
    // flags' completion.
    const std::optional<std::string> free = freeArgumentName(tree.Find(name));
    // Added only when no other spec covers the positional arguments. The action is a single blank,
    // which makes zsh show the name as a message and offer no candidates.
    if (free && words.empty() && argumentFiles(tree, name).empty() && !takesManifestEntries(tree, name)) {
      specs += " " + shellQuote("*:" + *free + ": ");
    }
    cases += fmt::format("    {}) _arguments{} ;;\n", casePattern(tree, name), specs);
  }
  // The program name is saved before words is shifted, since the entry specs call it. The shift
  // and the lowered CURRENT make the command look like the first word to _arguments, so argument 1
  // is the word right after it.
  return fmt::format(R"(#compdef {0}
# zsh completion for {0}
_{0}() {{
  local -a commands
  commands=(
{1}  )
  if (( CURRENT == 2 )); then
    _describe 'command' commands
    return
  fi
  local program="$words[1]" command="$words[2]"
  shift words
  (( CURRENT-- ))
  case "$command" in
{2}  esac
}}
compdef _{0} {0}
)",
                     root, commandList, cases);
}

// Writes independent complete lines, each with a condition that says when it applies, so there is
// no central function as in bash and zsh. The files function and the general -f have to be set up
// once per root name.
std::string FishCompletion(const CommandTree& tree) {
  const std::string root = tree.RootName();
  // The suffix helper of fish also lists other files, so the loop filters its output. The or and
  // and are worked off from left to right, so echo runs when either match succeeded.
  std::string out = fmt::format(R"(# fish completion for {0}
function __{0}_files --argument-names suffix
    for file in (__fish_complete_suffix $suffix)
        string match -q -- "*$suffix" $file; or string match -q -- '*/' $file; and echo $file
    end
end
complete -c {0} -f
)",
                                root);
  // Help and version of the program itself are offered only while no command has been typed.
  out += fmt::format("complete -c {0} -n __fish_use_subcommand -s h -l help -d {1}\n", root,
                     shellQuote("help for " + root));
  out += fmt::format("complete -c {0} -n __fish_use_subcommand -l version -d {1}\n", root,
                     shellQuote("version for " + root));
  for (const auto& name : tree.Names()) {
    for (const auto& word : namesOf(tree, name)) {
      // The word goes in unquoted, so names and aliases have to be free of characters that fish
      // treats specially.
      out += fmt::format("complete -c {} -n __fish_use_subcommand -a {} -d {}\n", root, word,
                         shellQuote(tree.Find(name).shortText));
    }
    // The condition lists the name and its aliases, so the flags and arguments below complete
    // whichever of them was typed.
    const std::string when = shellQuote("__fish_seen_subcommand_from " + join(namesOf(tree, name)));
    for (const auto& f : flagsOf(tree, name)) {
      // A flag f/format with the words a and b ends as: -s f -l format -d 'D' -x -a 'a b'. Without
      // a short name the -s part is left out.
      out += fmt::format("complete -c {} -n {}{} -l {} -d {}{}\n", root, when,
                         f.shortName.empty() ? "" : " -s " + f.shortName, f.longName, shellQuote(f.description),
                         fishValue(root, f));
    }
    const auto words = argumentWords(tree, name);
    if (!words.empty()) out += fmt::format("complete -c {} -n {} -a {}\n", root, when, shellQuote(join(words)));
    if (const std::string_view files = argumentFiles(tree, name); !files.empty()) {
      out += fmt::format("complete -c {} -n {}{}\n", root, when, fishFiles(root, files));
    }
    if (takesManifestEntries(tree, name)) {
      // The entries come from the program under its root name, not from the path the user typed,
      // so it has to be found on PATH.
      out += fmt::format("complete -c {} -n {} -a {}\n", root, when,
                         shellQuote(fmt::format("({} {} 2>/dev/null)", root, kEntriesCommand)));
    }
  }
  return out;
}

// Writes a table with one row per command word and a fixed block that looks up the typed command
// in it. An alias gets a full row of its own, because the lookup goes by the word as typed.
std::string PowerShellCompletion(const CommandTree& tree) {
  const std::string root = tree.RootName();
  std::string specs;
  for (const auto& name : tree.Names()) {
    std::vector<std::string> flagWords;
    std::vector<std::string> takesValue;
    std::vector<std::string> values;
    std::vector<std::string> valueFiles;
    for (const auto& f : flagsOf(tree, name)) {
      std::vector<std::string> names;
      if (!f.shortName.empty()) names.push_back("-" + f.shortName);
      names.push_back("--" + f.longName);
      flagWords.insert(flagWords.end(), names.begin(), names.end());
      // Every flag with a value is listed, but the script looks at Values and ValueFiles first, so
      // this list decides only for free text, where nothing is offered.
      if (f.takesValue) takesValue.insert(takesValue.end(), names.begin(), names.end());
      // The script looks up the previous word directly, so the short and the long spelling each
      // need their own key.
      for (const auto& flag : names) {
        if (!f.words.empty()) values.push_back(fmt::format("{} = {}", psQuote(flag), psArray(f.words)));
        if (!f.files.empty()) valueFiles.push_back(fmt::format("{} = {}", psQuote(flag), psQuote(fileGlob(f.files))));
      }
    }
    const std::string_view files = argumentFiles(tree, name);
    for (const auto& word : namesOf(tree, name)) {
      // The dollar sign before the Entries placeholder is literal and makes the row say $true or
      // $false.
      specs += fmt::format(
          "    {} = @{{ Flags = {}; Takes = {}; Values = @{{{}}}; ValueFiles = @{{{}}}; Words = {}; Entries = ${}; "
          "Files = {} }}\n",
          psQuote(word), psArray(flagWords), psArray(takesValue), fmt::join(values, "; "), fmt::join(valueFiles, "; "),
          psArray(argumentWords(tree, name)), takesManifestEntries(tree, name) ? "true" : "false",
          psQuote(files.empty() ? "" : fileGlob(files)));
    }
  }
  // Only elements that end before the cursor count as typed, so the word being completed is not in
  // $before and its last item is the previous word. An unknown command returns without candidates.
  // An empty Files string is false in PowerShell and lets the fixed words have their turn, which
  // are offered only when the command is the last word before the cursor.
  return fmt::format(R"script(# PowerShell completion for {0}
Register-ArgumentCompleter -Native -CommandName '{0}', '{0}.exe' -ScriptBlock {{
  param($wordToComplete, $commandAst, $cursorPosition)
  $commands = @{{
{1}  }}
  $before = @($commandAst.CommandElements | Where-Object {{ $_.Extent.EndOffset -lt $cursorPosition }} |
    ForEach-Object {{ $_.ToString() }})
  $command = $null
  $commandAt = -1
  for ($i = 1; $i -lt $before.Count; $i++) {{
    if (-not $before[$i].StartsWith('-')) {{ $command = $before[$i]; $commandAt = $i; break }}
  }}
  $prev = $before[-1]
  $candidates = @()
  $files = ''
  if ($null -eq $command) {{
    if ($wordToComplete.StartsWith('-')) {{ $candidates = @('-h', '--help', '--version') }}
    else {{ $candidates = {2} }}
  }} else {{
    $spec = $commands[$command]
    if ($null -eq $spec) {{ return }}
    if ($spec.Values.ContainsKey($prev)) {{ $candidates = $spec.Values[$prev] }}
    elseif ($spec.ValueFiles.ContainsKey($prev)) {{ $files = $spec.ValueFiles[$prev] }}
    elseif ($spec.Takes -contains $prev) {{ return }}
    elseif ($wordToComplete.StartsWith('-')) {{ $candidates = $spec.Flags }}
    elseif ($spec.Entries) {{ $candidates = @(& $before[0] {3} 2>$null) }}
    elseif ($spec.Files) {{ $files = $spec.Files }}
    elseif ($before.Count - 1 -eq $commandAt) {{ $candidates = $spec.Words }}
  }}
  if ($files) {{
    # Folders, and the files in reach that match the glob.
    return [System.Management.Automation.CompletionCompleters]::CompleteFilename($wordToComplete) |
      Where-Object {{ $_.ResultType -eq 'ProviderContainer' -or $_.ListItemText -like $files }}
  }}
  $candidates | Where-Object {{ $_ -like "$wordToComplete*" }} | ForEach-Object {{
    [System.Management.Automation.CompletionResult]::new($_, $_, 'ParameterValue', $_)
  }}
}}
)script",
                     root, specs, psArray(commandWords(tree)), kEntriesCommand);
}

}  // namespace lumvex::cli
