/*
 * Examines the installed project, prints what it found as text or JSON, and repairs it on request.
 * The preparatory step makes sure there is a manifest, then the executor examines, repairs if
 * asked, and examines again so that the report and the exit code describe the state after the
 * repair. Taking the project finishes an interrupted run, while files are restored by the same
 * change path that installs locked files. The loaded project is dropped from the session after
 * each step that may have changed it on disk.
 */
#include <fmt/format.h>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <algorithm>

#include "base/files.h"
#include "cli/commands.h"
#include "install/change_project.h"
#include "install/doctor.h"
#include "install/locked_install.h"
#include "project/manifest.h"

namespace lumvex::cli {
namespace {

// Filled by the option parser and shared by both callbacks of the command.
struct DoctorFlags {
  bool fix = false;
  bool dryRun = false;
  bool json = false;
};

std::string plural(std::size_t count, std::string_view word) {
  // Only a count of 1 stays singular, so 0 gives "0 packages". The word must form its plural with
  // a plain s.
  return fmt::format("{} {}{}", count, word, count == 1 ? "" : "s");
}

// Prints each finding, then one summary line. With 5 packages and 3 findings, 2 of them problems
// and 1 of those fixable, the line is "2 problems found; 5 packages checked, 1 note; lumvex doctor
// --fix repairs 1."
void printExamination(std::ostream& out, const install::Examination& examination) {
  std::size_t problems = 0;
  std::size_t fixable = 0;
  for (const install::Finding& finding : examination.findings) {
    out << finding.kind << ": " << finding.message << '\n';
    problems += finding.problem ? 1 : 0;
    // A fixable note is not counted, so the number promised for --fix never exceeds the number of
    // problems.
    fixable += finding.problem && finding.fixable ? 1 : 0;
  }
  const std::size_t notes = examination.findings.size() - problems;
  const std::string checked = plural(examination.packages, "package") + " checked" +
                              (notes == 0 ? std::string() : ", " + plural(notes, "note"));
  // Notes alone still count as healthy and are only mentioned in the summary.
  if (problems == 0) {
    out << fmt::format("Healthy: {}.\n", checked);
  } else if (fixable == 0) {
    out << fmt::format("{} found; {}.\n", plural(problems, "problem"), checked);
  } else {
    out << fmt::format("{} found; {}; lumvex doctor --fix repairs {}.\n", plural(problems, "problem"), checked,
                       fixable);
  }
}

// Puts the whole report into a single object on one line, so a reader can parse the output as one
// document.
void printJson(std::ostream& out, const install::Examination& examination) {
  boost::json::array findings;
  for (const install::Finding& finding : examination.findings) {
    findings.push_back(boost::json::object{{"kind", finding.kind},
                                           {"severity", finding.problem ? "problem" : "note"},
                                           {"path", finding.path},
                                           {"message", finding.message},
                                           {"fixable", finding.fixable}});
  }
  const boost::json::object document{
      {"healthy", examination.Healthy()}, {"packages", examination.packages}, {"findings", std::move(findings)}};
  out << boost::json::serialize(document) << '\n';
}

// Tells whether files have to be restored. The two kinds left out are dealt with when the project
// is taken, so they alone do not start an install.
bool repairsFiles(const install::Examination& examination) {
  return std::ranges::any_of(examination.findings, [](const install::Finding& finding) {
    return finding.fixable && finding.kind != "unfinished-run" && finding.kind != "leftover";
  });
}

// The counterpart for what taking the project clears up. The kinds are compared as text, so they
// have to match what the examination writes.
bool cleansRuns(const install::Examination& examination) {
  return std::ranges::any_of(examination.findings, [](const install::Finding& finding) {
    return finding.kind == "unfinished-run" || finding.kind == "leftover";
  });
}

// Repairs what is safe: the interrupted run finished and its temporary
// files removed (by taking the project, as every changing command does),
// then the files restored and the stale ones removed as install does. A dry
// run only says what it would do.
Result<void> repair(CommandContext& context, const install::Examination& found, bool dryRun) {
  if (dryRun && cleansRuns(found)) {
    context.console.Out() << "Would finish the interrupted run and remove its temporary files.\n";
  }
  // Held for the repair alone: the examination after it checks that no run
  // holds the project.
  std::optional<RunLock> held;
  if (!dryRun) {
    // Taking the project already does the first half of the repair. The lock stays in held until
    // this function returns and so covers the file changes below as well.
    LUMVEX_TRY_ASSIGN(held, takeProjectHere(context.console));
    // The recovery may have rewritten the manifest or the lock, so the project is loaded anew
    // before it is used.
    context.session.Forget();
  }
  LUMVEX_TRY_ASSIGN(const install::LoadedProject* loaded, context.session.Project());
  // Without a lock text there are no locked files to restore, and the repair ends here with
  // success.
  if (!repairsFiles(found) || !loaded->lock.text) return {};
  return changeProject(context, install::LockedFilesRequest(install::kLockedFilesMatch, dryRun));
}

// An import killed before it wrote lumvex.toml leaves temporary files in a
// folder that is no project yet: --fix removes them there too (recovery
// does, as the run lock is taken), then says the folder has no manifest.
Result<void> doctorPreRun(CommandContext& context, const DoctorFlags& flags) {
  LUMVEX_TRY_ASSIGN(const bool exists, PathExists(project::kManifestPath));
  // The lock is not kept, as taking it is what matters here. When the manifest exists, this is
  // left to the repair, which runs after the examination has reported the interrupted run.
  if (!exists && flags.fix && !flags.dryRun) LUMVEX_TRY(takeProjectHere(context.console));
  return requireManifest(context);
}

Result<void> doctorCmdExecutor(CommandContext& context, const DoctorFlags& flags) {
  // Both flag checks come before any work. A repair prints plain text along the way, which would
  // break the single JSON document.
  if (flags.json && flags.fix) return Fail("--json and --fix cannot be used together");
  if (flags.dryRun && !flags.fix) return Fail("--dry-run goes with --fix");
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  LUMVEX_TRY_ASSIGN(const install::LoadedProject* loaded, context.session.Project());
  // Offline, the examination knows only the slugs the record keeps.
  modrinth::Client* asked = context.services.Offline() ? nullptr : client;
  LUMVEX_TRY_ASSIGN(install::Examination examination, install::ExamineProject(context.stop, asked, *loaded));
  // A healthy project is not touched even with --fix, and its report is printed once, below.
  if (flags.fix && !examination.Healthy()) {
    // The findings are printed before a real repair because the second examination replaces them.
    // A dry run keeps the first examination and prints it only at the end.
    if (!flags.dryRun) printExamination(context.console.Out(), examination);
    LUMVEX_TRY(repair(context, examination, flags.dryRun));
    if (!flags.dryRun) {
      // The repair has changed the files, so the project is loaded and examined afresh, and loaded
      // must point to the new one.
      context.session.Forget();
      LUMVEX_TRY_ASSIGN(loaded, context.session.Project());
      LUMVEX_TRY_ASSIGN(examination, install::ExamineProject(context.stop, asked, *loaded));
    }
  }
  if (flags.json) {
    printJson(context.console.Out(), examination);
  } else {
    printExamination(context.console.Out(), examination);
  }
  // The last examination decides: a full repair ends with the normal exit code, while a dry run
  // that found problems still reports them.
  if (!examination.Healthy()) context.exitCode = kExitFindings;
  return {};
}

}  // namespace

void RegisterDoctorCommand(CommandTree& tree) {
  // Both callbacks hold a copy of this pointer, which keeps the fields alive that the options
  // below write to.
  auto flags = std::make_shared<DoctorFlags>();
  CLI::App& app =
      tree.Add({.use = "doctor",
                .shortText = "Check the installed project",
                .longText = "Check lumvex.toml, lumvex.lock and the installed files without changing anything: "
                            "missing or changed files, entries without packages, duplicates, interrupted runs.\n"
                            "Exit code 0 when healthy, 1 when a problem was found, 2 when the check could not run.",
                .example = "  lumvex doctor\n  lumvex doctor --fix\n  lumvex doctor --json",
                .asks = true,
                .fetchesFiles = true,
                .worksOffline = true,
                .preRun = [flags](CommandContext& context) { return doctorPreRun(context, *flags); },
                .run = [flags](CommandContext& context) { return doctorCmdExecutor(context, *flags); }});
  app.add_flag("--fix", flags->fix, "repair what is safe: finish an interrupted run, restore managed files");
  app.add_flag("--dry-run", flags->dryRun, "with --fix, say what would be repaired and change nothing");
  app.add_flag("--json", flags->json, "print one JSON document");
}

}  // namespace lumvex::cli
