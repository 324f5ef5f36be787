/*
 * Holds a command's view of the project directory and the steps that commands share around it. A
 * changing command takes the lock first, then loads the files through Session, builds an
 * environment from the services, plans and applies. Session caches the read results and the check
 * results separately, so commands can ask repeatedly without a second read or a repeated warning.
 * Forget drops these caches but keeps the lock.
 */
#include "cli/session.h"

#include "base/files.h"
#include "cli/command.h"
#include "install/recovery.h"
#include "project/manifest_warnings.h"
#include "project/targets.h"

namespace lumvex::cli {

Result<RunLock> takeProjectHere(prompt::Console& console) {
  LUMVEX_TRY_ASSIGN(std::optional<RunLock> lock, RunLock::TryTake("."));
  if (!lock) return Fail("another lumvex command is changing this project directory; run this one when it has ended");
  // Recovery touches project files, so it runs after the lock is held. If it fails, the local lock
  // goes with the return.
  LUMVEX_TRY(install::RecoverInterruptedRun(console.Out()));
  return std::move(*lock);
}

Result<void> Session::TakeProject() {
  LUMVEX_TRY_ASSIGN(lock_, takeProjectHere(console_));
  // Recovery may have rewritten files read earlier, so the cached answers are dropped after it.
  Forget();
  return {};
}

void Session::Forget() {
  manifest_.reset();
  manifestChecked_.reset();
  project_.reset();
  pathsChecked_.reset();
}

Result<project::Manifest*> Session::readManifest() {
  // Once the whole project is loaded, its own manifest is the one handed out, so a change made in
  // memory is seen by both Manifest() and Project().
  if (project_ && *project_) return &(*project_)->manifest;
  if (!manifest_) {
    manifest_ = project::LoadManifest();
    // Commands without the pre-run check (scan) end here outside a project.
    if (!*manifest_ && manifest_->error().IsNotExist()) console_.NoteForFailure(std::string(kStartAProject));
  }
  if (!*manifest_) return Fail(manifest_->error());
  return &**manifest_;
}

Result<project::Manifest*> Session::Manifest() {
  LUMVEX_TRY_ASSIGN(project::Manifest * manifest, readManifest());
  // The check result is kept even when it is a failure, so the warnings below are printed once at
  // most, and not for a manifest whose targets are wrong.
  if (!manifestChecked_) {
    manifestChecked_ = project::CheckTargets(manifest->Project);
    if (*manifestChecked_) {
      for (const std::string& warning : project::UnknownNameWarnings(*manifest)) console_.Err() << warning << "\n";
    }
  }
  if (!*manifestChecked_) return Fail(manifestChecked_->error());
  return manifest;
}

Result<install::LoadedProject*> Session::readProject() {
  if (!project_) {
    LUMVEX_TRY_ASSIGN(const project::Manifest* manifest, readManifest());
    project_ = install::ReadProjectFiles(*manifest);
    // From here the copy inside project_ answers for the manifest. A pointer that Manifest()
    // returned earlier no longer holds after this reset, so callers must ask again. After a failed
    // read manifest_ stays and still answers.
    if (*project_) manifest_.reset();
  }
  if (!*project_) return Fail(project_->error());
  return &**project_;
}

Result<void> Session::checkPaths(install::LoadedProject& loaded) {
  if (!pathsChecked_) pathsChecked_ = install::CheckRecordedPaths(loaded);
  if (!*pathsChecked_) return Fail(pathsChecked_->error());
  return {};
}

Result<install::LoadedProject*> Session::Project() {
  // Run for its checks and warnings. The pointer is dropped because readProject may reset the
  // manifest it points to.
  LUMVEX_TRY(Manifest());
  LUMVEX_TRY_ASSIGN(install::LoadedProject * loaded, readProject());
  LUMVEX_TRY(checkPaths(*loaded));
  return loaded;
}

Result<void> Session::CheckReadableProject() {
  Result<install::LoadedProject*> loaded = readProject();
  // The read error is swallowed here but stays in project_, so Project() returns the same error
  // later without reading again.
  if (!loaded) return {};
  return checkPaths(**loaded);
}

Result<install::Environment> installEnvironment(CommandContext& context, bool checkJars) {
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  LUMVEX_TRY_ASSIGN(http::Transport * transport, context.services.Transport());
  return install::Environment{.stop = context.stop,
                              .console = context.console,
                              .client = *client,
                              .transport = *transport,
                              .force = context.force,
                              .checkJars = checkJars,
                              .cache = context.services.Cache(),
                              .offline = context.services.Offline()};
}

Result<void> changeProject(CommandContext& context, const install::ChangeRequest& request, bool checkJars) {
  LUMVEX_TRY_ASSIGN(install::LoadedProject * loaded, context.session.Project());
  LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context, checkJars));
  // Plan and apply get the same environment, project and request, since the plan was made from
  // exactly these.
  LUMVEX_TRY_ASSIGN(const install::ChangePlan plan, install::PlanChange(env, *loaded, request));
  return install::ApplyChange(env, plan, *loaded, request);
}

Command changingCommand(Command command) {
  command.changesProject = true;
  command.asks = true;
  command.fetchesFiles = true;
  // A pre-run check set by the caller wins; requireManifest is the default.
  if (!command.preRun) command.preRun = requireManifest;
  return command;
}

Result<void> requireManifest(CommandContext& context) {
  // A failure to look is passed on as its own error, apart from the plain answer that the file is
  // absent.
  LUMVEX_TRY_ASSIGN(const bool exists, PathExists(project::kManifestPath));
  if (exists) return {};
  // Left out when errors are reported as JSON, which keeps this plain line out of the output.
  if (!context.console.ReportsErrorsAsJson()) context.console.Out() << "No lumvex.toml in current directory\n";
  context.console.NoteForFailure(std::string(kStartAProject));
  return Fail("no manifest");
}

Result<void> requireCheckedProject(CommandContext& context) {
  LUMVEX_TRY(requireManifest(context));
  return context.session.CheckReadableProject();
}

void AddNoChecksFlag(CLI::App& app, bool& noChecks) {
  app.add_flag("--no-checks", noChecks, "install even when the jars declare that they will not load together");
}

}  // namespace lumvex::cli
