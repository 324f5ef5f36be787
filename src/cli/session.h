#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string_view>

#include "base/error.h"
#include "base/run_lock.h"
#include "cli/command.h"
#include "install/change_project.h"
#include "install/environment.h"
#include "install/loaded_project.h"
#include "project/manifest.h"
#include "prompt/console.h"

namespace lumvex::cli {

// The line that follows, on a terminal, the error of a command run outside
// any project.
inline constexpr std::string_view kStartAProject = "Run lumvex init to start a project here, or cd to one.";

// The project in the working directory as one command run holds it: the
// command tree takes it for a command that changes it, and its files are
// read once, when the command first asks for them, each check and notice of
// reading them with it.
class Session {
 public:
  explicit Session(prompt::Console& console) : console_(console) {}

  // Takes the run lock, so that a second command that changes the project
  // fails at once instead of losing one run's changes, then finishes
  // whatever a killed run left half done there. Files read before are read
  // again when next asked for.
  Result<void> TakeProject();

  // lumvex.toml, its targets checked and one line on the error stream for
  // each key or table in it that lumvex does not know.
  Result<project::Manifest*> Manifest();
  // lumvex.toml, lumvex.lock and the machine's install record, with the
  // paths they record checked (project/recorded_paths.h). A command may
  // change the project in memory before it plans.
  Result<install::LoadedProject*> Project();
  // The paths checked as Project does when the files can be read; a file
  // that cannot is left to the command, which reports it where it always
  // has.
  Result<void> CheckReadableProject();
  // The files changed under the command (a repair): read them again when
  // next asked for.
  void Forget();

 private:
  // The files as read, nothing checked yet; each answer, an error too, is
  // kept for the rest of the run.
  Result<project::Manifest*> readManifest();
  Result<install::LoadedProject*> readProject();
  Result<void> checkPaths(install::LoadedProject& loaded);

  prompt::Console& console_;
  std::optional<RunLock> lock_;
  std::optional<Result<project::Manifest>> manifest_;  // until the other files are read with it
  std::optional<Result<void>> manifestChecked_;
  std::optional<Result<install::LoadedProject>> project_;
  std::optional<Result<void>> pathsChecked_;
};

// Takes the run lock of the working directory and recovers there, as
// Session::TakeProject does, for as long as the lock is kept.
Result<RunLock> takeProjectHere(prompt::Console& console);

// What the installer works with in a command: its console, token and
// clients, and whether jars are checked before they go in.
Result<install::Environment> installEnvironment(CommandContext& context, bool checkJars = false);

// The run `request` describes, on the project: planned, shown, confirmed and
// applied (install::PlanChange, install::ApplyChange).
Result<void> changeProject(CommandContext& context, const install::ChangeRequest& request, bool checkJars = false);

// A command that changes the project: it runs alone there, may ask (-y,
// --force, -v) and install files (--no-cache), and needs lumvex.toml
// (requireManifest, unless it has a pre-run check of its own).
Command changingCommand(Command command);

// The pre-run check of commands that work on an existing project.
Result<void> requireManifest(CommandContext& context);
// The same, and the paths of the project's files checked, for commands that
// may ask before they load the project.
Result<void> requireCheckedProject(CommandContext& context);

// The flag that installs without checking what the jars declare.
void AddNoChecksFlag(CLI::App& app, bool& noChecks);

}  // namespace lumvex::cli
