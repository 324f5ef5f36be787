#include <fmt/format.h>

#include <algorithm>

#include "base/ascii.h"
#include "base/files.h"
#include "base/quote.h"
#include "base/temp_file.h"
#include "cli/commands.h"
#include "cli/minecraft_version.h"
#include "project/manifest.h"
#include "project/targets.h"
#include "prompt/prompt.h"

namespace lumvex::cli {
namespace {

using prompt::Console;

constexpr unsigned kManifestMode = 0644;

using project::kPlatforms;
using project::PlatformRow;

// At a terminal an empty answer is refused with `notice` and asked again;
// end of input there fails with `missing`. Piped answers are taken as they
// come, empty ones too.
Result<std::string> promptNonEmpty(Console& console, std::string_view label, std::string_view notice,
                                   std::string_view missing) {
  for (;;) {
    LUMVEX_TRY_ASSIGN(std::string answer, prompt::String(console, label));
    if (!answer.empty() || !console.AtTerminal()) return answer;
    if (console.InputEnded()) return Fail(std::string(missing));
    console.Out() << notice << '\n';
  }
}

Result<std::string> promptProjectName(Console& console) {
  return promptNonEmpty(console, "Enter project name: ", "The project needs a name.",
                        "no project name given before the end of input");
}

// At a terminal the version is checked with the service and asked again
// when it is unknown; without an answer from the service it is taken.
Result<std::string> promptMinecraftVersion(CommandContext& context) {
  Console& console = context.console;
  for (;;) {
    LUMVEX_TRY_ASSIGN(std::string answer, promptNonEmpty(console, "Enter Minecraft version: ",
                                                         "The project needs a Minecraft version, such as 1.21.1.",
                                                         "no Minecraft version given before the end of input"));
    if (!console.AtTerminal()) return answer;
    Result<std::optional<std::string>> problem = minecraftVersionProblem(context, answer);
    if (!problem) {
      console.Out() << fmt::format("Could not check the Minecraft version with Modrinth ({}); keeping {}.\n",
                                   Printable(problem.error().Message()), Printable(answer));
      return answer;
    }
    if (!*problem) return answer;
    console.Out() << Printable(**problem) << ((*problem)->ends_with('?') ? "\n" : ".\n");
  }
}

// Asks until the number names a row; a number outside the menu never
// indexes the table. End of input fails in the number parser, and so does
// any other answer that is no number unless a person types the answers.
Result<std::uint8_t> promptPlatform(Console& console) {
  console.Out() << "Select platform:\n";
  for (std::size_t i = 0; i < kPlatforms.size(); ++i) {
    console.Out() << fmt::format("  [{}] {}\n", i + 1, kPlatforms[i].displayName);
  }
  const std::string label = fmt::format("Select platform[1-{}]: ", kPlatforms.size());
  for (;;) {
    LUMVEX_TRY_ASSIGN(std::uint8_t number, prompt::Choice(console, label, kPlatforms.size()));
    if (number >= 1 && number <= kPlatforms.size()) return number;
  }
}

Result<std::string> promptPlatformVersion(Console& console, std::uint8_t number) {
  const PlatformRow& row = kPlatforms[number - 1];
  if (row.id == "vanilla") return std::string();
  return promptNonEmpty(console,
                        "Enter platform version: ", fmt::format("{} needs a platform version.", row.displayName),
                        "no platform version given before the end of input");
}

Result<std::string> promptSide(Console& console) {
  for (;;) {
    LUMVEX_TRY_ASSIGN(std::string answer, prompt::String(console, "Select project side([c]lient, [s]erver, [b]oth): "));
    if (answer == "c" || answer == "client") return std::string("client");
    if (answer == "s" || answer == "server") return std::string("server");
    if (answer == "b" || answer == "both") return std::string("both");
    // Asking again at end of input would repeat forever.
    if (console.InputEnded()) return Fail("no project side chosen before the end of input");
    if (console.AtTerminal()) console.Out() << "Please answer c (client), s (server) or b (both).\n";
  }
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the confirmation as one word on its own line, lower-cased: blanks
// around it are allowed, a second word is not.
Result<std::string> readConfirmation(Console& console) {
  LUMVEX_TRY_ASSIGN(std::optional<std::string> line, console.ReadLine("Continue? [y]es/[N]o:"));
  if (!line) return Fail("EOF");
  std::string_view rest = *line;
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
  std::size_t end = 0;
  while (end < rest.size() && !isBlank(rest[end])) ++end;
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  if (!std::all_of(rest.begin(), rest.end(), isBlank)) return Fail("expected newline");
  return AsciiLower(word);
}

// Whether to write the manifest. Piped, the one answer decides: any word
// but n or no confirms. At a terminal only y, yes, n, no or an empty line
// do, and anything else is asked again.
Result<bool> confirmManifest(Console& console) {
  for (;;) {
    Result<std::string> answer = readConfirmation(console);
    const bool askAgain = console.AtTerminal() && !console.InputEnded();
    if (answer && (answer->empty() || *answer == "n" || *answer == "no")) return false;
    if (answer && (!askAgain || *answer == "y" || *answer == "yes")) return true;
    if (!askAgain) return Fail(answer.error());
    console.Out() << prompt::kYesNoNotice << '\n';
  }
}

void printReview(Console& console, const project::Project& p) {
  auto& out = console.Out();
  out << "\nReview and confirm manifest:\n";
  out << "Project name: " << p.Name << "\n";
  out << "Minecraft version: " << p.Minecraft << "\n";
  out << "Platform(loader): " << p.Platform << "\n";
  if (!p.PlatformVersion.empty()) out << "Platform version: " << p.PlatformVersion << "\n";
  out << "Side: " << p.Side << "\n";
}

// Creates the manifest, complete or not at all: written beside it, then
// given its name only if nothing took that name meanwhile.
Result<void> writeNewManifest(const project::Manifest& manifest) {
  LUMVEX_TRY_ASSIGN(std::string text, project::EncodeManifest(manifest));
  LUMVEX_TRY_ASSIGN(TempFile file, TempFile::Create(".", TempKind::Metadata));
  LUMVEX_TRY(file.Chmod(kManifestMode));
  LUMVEX_TRY(file.Write(text));
  LUMVEX_TRY(file.Sync());
  return file.CommitAsNew(project::kManifestPath);
}

Result<void> initCmdExecutor(CommandContext& context) {
  Console& console = context.console;
  LUMVEX_TRY_ASSIGN(const bool exists, PathExists(project::kManifestPath));
  if (exists) {
    console.Out() << "The manifest lumvex.toml already exists; delete or move it before initializing a new project.\n";
    return {};
  }

  project::Manifest manifest;
  manifest.Version = 1;
  project::Project& p = manifest.Project;
  LUMVEX_TRY_ASSIGN(p.Name, promptProjectName(console));
  LUMVEX_TRY_ASSIGN(p.Minecraft, promptMinecraftVersion(context));
  LUMVEX_TRY_ASSIGN(std::uint8_t platform, promptPlatform(console));
  p.Platform = std::string(kPlatforms[platform - 1].id);
  LUMVEX_TRY_ASSIGN(p.PlatformVersion, promptPlatformVersion(console, platform));
  LUMVEX_TRY_ASSIGN(p.Side, promptSide(console));

  printReview(console, p);
  LUMVEX_TRY_ASSIGN(const bool confirmed, confirmManifest(console));
  if (!confirmed) {
    console.Out() << "Aborting. No files created and no changes made.\n";
    return {};
  }
  LUMVEX_TRY(writeNewManifest(manifest));
  console.Summary("Wrote lumvex.toml; next: lumvex add <project>.");
  return {};
}

}  // namespace

void RegisterInitCommand(CommandTree& tree) {
  tree.Add({.use = "init",
            .shortText = "Initializing a new lumvex project",
            .changesProject = true,
            .run = initCmdExecutor});
}

}  // namespace lumvex::cli
