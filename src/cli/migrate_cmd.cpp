/*
 * Checks whether a project can move to another Minecraft version, and carries out the move. The
 * executor refuses bad flag combinations, looks the version up, and builds a target manifest
 * beside the loaded one; CheckMigration compares the two and sorts the projects into ready,
 * blocked and dropped. That report is what --check prints, as text or JSON, and also what is
 * printed when blocked entries stop a real run. Otherwise the blocked entries leave the target,
 * the target replaces the loaded manifest, and a change plan is made from it and applied.
 */
#include <fmt/format.h>

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "base/quote.h"
#include "base/terminal_stream.h"
#include "base/text_columns.h"
#include "cli/commands.h"
#include "cli/minecraft_version.h"
#include "cli/session.h"
#include "install/change_project.h"
#include "install/channel.h"
#include "install/compatibility.h"
#include "install/migration.h"

namespace lumvex::cli {
namespace {

// Not every combination is allowed: json needs check, and check excludes dryRun and dropMissing.
// The executor enforces this, not the option parser.
struct MigrateFlags {
  // Empty means the option was not given; the manifest's own platform version then stays.
  std::string platformVersion;
  bool check = false;
  bool dropMissing = false;
  bool dryRun = false;
  bool json = false;
};

// What a Minecraft version that is no release is, as the report names it.
std::string kindOf(const modrinth::GameVersion& version) {
  // Pre-releases and release candidates are typed "snapshot" as well, so the version text tells
  // them apart: "1.21.4-pre1" gives "a pre-release", "24w45a" gives "a snapshot".
  if (version.VersionType == "snapshot") {
    const bool pre =
        version.Version.find("-pre") != std::string::npos || version.Version.find("-rc") != std::string::npos;
    return pre ? "a pre-release" : "a snapshot";
  }
  // "beta" gives "an old beta". Any other type, "release" among them, gives the empty string,
  // which the callers take as nothing to mention.
  if (version.VersionType == "alpha" || version.VersionType == "beta") return "an old " + version.VersionType;
  return "";
}

// These words are used by both outputs. JSON prints them as they are, so changing one changes what
// scripts read; the text report capitalizes the first letter.
std::string_view stateName(install::MigrationState state) {
  switch (state) {
    case install::MigrationState::Ready:
      return "ready";
    case install::MigrationState::Blocked:
      return "blocked";
    case install::MigrationState::Dropped:
      return "dropped";
  }
  return "";
}

// A row that is not ready has no move to show, so only its present version appears. A ready one
// reads "1.0 -> 2.0", or "1.0 -> 2.0 (beta)" when the new version is less stable than a release.
std::string versionCell(const install::MigrationRow& row) {
  if (row.state != install::MigrationState::Ready) return Printable(row.version);
  // A version that is not a release says what it is.
  const std::string type = install::StabilityOf(row.newVersionType) > 0 ? " (" + row.newVersionType + ")" : "";
  // No present version means the package comes in with the move: "new -> 0.5.1".
  const std::string from = row.version.empty() ? "new" : Printable(row.version);
  return fmt::format("{} -> {}{}", from, Printable(row.newVersion), Printable(type));
}

// Joins the names as a sentence would: one stands alone, two give "a and b", three give "a, b and
// c". An empty list gives an empty string.
std::string entriesText(const std::vector<std::string>& entries) {
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text += i == 0 ? "" : (i + 1 == entries.size() ? " and " : ", ");
    text += Printable(entries[i]);
  }
  return text;
}

void printReport(std::ostream& out, const project::Manifest& target, const modrinth::GameVersion& known,
                 const install::MigrationReport& report) {
  const std::string kind = kindOf(known);
  out << terminal::Paint(out, terminal::Style::Heading,
                         fmt::format("Moving to Minecraft {}{} on {}", Printable(target.Project.Minecraft),
                                     kind.empty() ? "" : " (" + kind + ")",
                                     Printable(install::NormalizedPlatform(target.Project.Platform))))
      << '\n';
  std::vector<std::vector<std::string>> rows;
  for (const install::MigrationRow& row : report.rows) {
    std::string state(stateName(row.state));
    // The state names are lower-case ASCII, so moving the first letter by the distance from 'a' to
    // 'A' turns "ready" into "Ready".
    state[0] = static_cast<char>(state[0] - 'a' + 'A');
    std::string note = Printable(row.reason);
    // On a ready row the pin takes the place of the reason. A pinned row that is blocked keeps its
    // reason, which matters more there.
    if (row.pinned && row.state == install::MigrationState::Ready) note = "pinned";
    rows.push_back({state, Printable(row.title), versionCell(row)});
    // The note is a fourth cell only when there is one, so rows can differ in length.
    if (!note.empty()) rows.back().push_back(std::move(note));
  }
  out << FormatColumns(rows);
  for (const std::string& line : report.explanation) out << line << '\n';
  const std::size_t ready = report.Count(install::MigrationState::Ready);
  const std::size_t blocked = report.Count(install::MigrationState::Blocked);
  const std::size_t dropped = report.Count(install::MigrationState::Dropped);
  const std::string counts = fmt::format("{} ready, {} blocked, {} dropped", ready, blocked, dropped);
  // The closing line depends on the manifest entries that are blocked, not on the count of blocked
  // rows, because entries are what --drop-missing removes.
  if (report.blockedEntries.empty()) {
    out << fmt::format("Everything can move to Minecraft {}: {}.\n", Printable(target.Project.Minecraft), counts);
  } else {
    // With one blocked entry this ends in "removes sodium and what only it needed"; with several,
    // "they" stands for "it".
    out << fmt::format("{}: lumvex migrate {} --drop-missing removes {} and what only {} needed.\n", counts,
                       Printable(target.Project.Minecraft), entriesText(report.blockedEntries),
                       report.blockedEntries.size() == 1 ? "it" : "they");
  }
}

// Fields with no value are empty strings in the report. They become null in the JSON, so a reader
// need not treat "" as a special case.
boost::json::value textOrNull(const std::string& text) {
  return text.empty() ? boost::json::value(nullptr) : boost::json::value(text);
}

// Takes both manifests because "from" is the version before the move and "minecraft" the one after
// it; it must therefore run while the loaded manifest is still unchanged. Values go in without
// Printable, as the serializer does the escaping JSON needs.
void printJson(std::ostream& out, const project::Manifest& loaded, const project::Manifest& target,
               const modrinth::GameVersion& known, const install::MigrationReport& report) {
  boost::json::array projects;
  for (const install::MigrationRow& row : report.rows) {
    projects.push_back(boost::json::object{{"state", stateName(row.state)},
                                           {"name", row.title},
                                           {"project_id", row.projectID},
                                           {"entry", textOrNull(row.entry)},
                                           {"pinned", row.pinned},
                                           {"version_id", textOrNull(row.versionID)},
                                           {"version", textOrNull(row.version)},
                                           {"new_version_id", textOrNull(row.newVersionID)},
                                           {"new_version", textOrNull(row.newVersion)},
                                           {"new_version_type", textOrNull(row.newVersionType)},
                                           {"reason", textOrNull(row.reason)}});
  }
  // Copied into JSON arrays first, so an empty list prints as [] and the key is always present.
  boost::json::array blockedEntries(report.blockedEntries.begin(), report.blockedEntries.end());
  boost::json::array explanation(report.explanation.begin(), report.explanation.end());
  out << boost::json::serialize(boost::json::object{{"from", loaded.Project.Minecraft},
                                                    {"minecraft", target.Project.Minecraft},
                                                    {"minecraft_type", known.VersionType},
                                                    {"platform", install::NormalizedPlatform(target.Project.Platform)},
                                                    {"ready", report.Count(install::MigrationState::Ready)},
                                                    {"blocked", report.Count(install::MigrationState::Blocked)},
                                                    {"dropped", report.Count(install::MigrationState::Dropped)},
                                                    {"blocked_entries", std::move(blockedEntries)},
                                                    {"explanation", std::move(explanation)},
                                                    {"projects", std::move(projects)}})
      << '\n';
}

// Forge and NeoForge build each loader version for one Minecraft version:
// the one a project has cannot go along.
bool tiesLoaderToMinecraft(const project::Manifest& manifest) {
  const std::string platform = install::NormalizedPlatform(manifest.Project.Platform);
  return platform == "forge" || platform == "neoforge";
}

// Takes the entries that cannot move out of the manifest, each said.
void dropBlockedEntries(std::ostream& out, const install::MigrationReport& report, project::Manifest& manifest) {
  // The row is looked up only for its reason; an entry without a row is still dropped, with the
  // reason left blank. The erase goes through Dependencies, so the manifest must have them
  // whenever the report names blocked entries.
  for (const std::string& name : report.blockedEntries) {
    const auto row = std::ranges::find(report.rows, name, &install::MigrationRow::entry);
    out << fmt::format("Dropping {} from lumvex.toml: {}.\n", Printable(name),
                       row == report.rows.end() ? "" : Printable(row->reason));
    manifest.Dependencies->erase(name);
  }
}

// Returns an error for wrong use and failed steps, but a blocked migration is a result: the
// function succeeds and sets the exit code to kExitFindings.
Result<void> migrateCmdExecutor(CommandContext& context, const MigrateFlags& flags) {
  // The registration asks for at least one argument; this also turns away a second one.
  if (context.args.size() != 1) return Fail("migrate takes one Minecraft version");
  if (flags.json && !flags.check) return Fail("--json goes with --check");
  if (flags.check && (flags.dryRun || flags.dropMissing))
    return Fail("--check changes nothing; it takes no --dry-run or --drop-missing");
  LUMVEX_TRY_ASSIGN(install::LoadedProject * project, context.session.Project());
  install::LoadedProject& loaded = *project;
  const std::string& minecraft = context.args.front();
  // Comes before the version lookup, so a forgotten option fails without asking the service.
  // --check is let through, since a report can be made before a loader version is chosen.
  if (!flags.check && flags.platformVersion.empty() && tiesLoaderToMinecraft(loaded.manifest)) {
    const std::string platform = install::NormalizedPlatform(loaded.manifest.Project.Platform);
    return Fail(
        fmt::format("every {} version is made for one Minecraft version: name the {} version for Minecraft "
                    "{} with --platform-version",
                    platform, platform, quote(minecraft)));
  }
  LUMVEX_TRY_ASSIGN(const modrinth::GameVersion known, knownMinecraftVersion(context, minecraft));
  // A copy, because CheckMigration needs the project as it is and as it should become, and because
  // the early returns below must leave the loaded manifest alone.
  project::Manifest target = loaded.manifest;
  target.Project.Minecraft = minecraft;
  if (!flags.platformVersion.empty()) target.Project.PlatformVersion = flags.platformVersion;
  LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context));
  LUMVEX_TRY_ASSIGN(const install::MigrationReport report, install::CheckMigration(env, loaded, target));
  std::ostream& out = context.console.Out();
  const bool blocked = !report.blockedEntries.empty();
  if (flags.check) {
    if (flags.json) {
      printJson(out, loaded.manifest, target, known, report);
    } else {
      printReport(out, target, known, report);
    }
    // The report has been printed by now; only the exit code tells a script that something is
    // blocked.
    if (blocked) context.exitCode = kExitFindings;
    return {};
  }
  // Without --drop-missing one blocked entry stops the whole move, and the full report explains
  // why.
  if (blocked && !flags.dropMissing) {
    printReport(out, target, known, report);
    out << "Nothing was changed.\n";
    context.exitCode = kExitFindings;
    return {};
  }
  // A release passes silently; a snapshot gives, for example, "Minecraft 24w45a is a snapshot."
  if (!kindOf(known).empty()) {
    out << fmt::format("Minecraft {} is {}.\n", Printable(minecraft), kindOf(known));
  }
  // With no blocked entries this does nothing. It has to come before the next step, which moves
  // the target away.
  dropBlockedEntries(out, report, target);
  // PlanChange gets the wanted state only through the loaded project, so the new manifest must be
  // in place before the plan is made. From here on target must not be read.
  loaded.manifest = std::move(target);
  // The same request goes to planning and to applying, so both see the same dry-run setting.
  // ApplyChange is called for a dry run too.
  const install::ChangeRequest request{
      .moveAll = true,
      .nothingToDo =
          fmt::format("lumvex.toml and lumvex.lock are on Minecraft {}; nothing to migrate.", Printable(minecraft)),
      .dryRun = flags.dryRun};
  LUMVEX_TRY_ASSIGN(const install::ChangePlan plan, install::PlanChange(env, loaded, request));
  return install::ApplyChange(env, plan, loaded, request);
}

}  // namespace

void RegisterMigrateCommand(CommandTree& tree) {
  // Shared by the option bindings and the run callback, whose copy keeps the fields alive after
  // registration.
  auto flags = std::make_shared<MigrateFlags>();
  CLI::App& app = tree.Add(changingCommand(
      {.use = "migrate <minecraft-version>",
       .shortText = "Move the project to another Minecraft version",
       .longText = "Move every project of lumvex.toml to a version for another Minecraft version, with the "
                   "dependencies those need, in one step: the files, lumvex.toml (minecraft, and platform_version "
                   "when given) and lumvex.lock change together or not at all. The versions lumvex.toml pins stay "
                   "pinned; a project may move to an older version number. When a project has no version for the "
                   "new Minecraft version nothing changes, unless --drop-missing removes it.\n"
                   "With --check, change nothing: show what is ready, what is blocked and why, and what would be "
                   "dropped; exit 1 when anything is blocked.",
       .example = "  lumvex migrate 1.21.4 --check\n  lumvex migrate 1.21.4\n"
                  "  lumvex migrate 1.21.4 --platform-version 21.4.10 --drop-missing",
       .minArgs = 1,
       .run = [flags](CommandContext& context) { return migrateCmdExecutor(context, *flags); }}));
  app.add_option("--platform-version", flags->platformVersion,
                 "the platform's version for the new Minecraft version (required for Forge and NeoForge)");
  app.add_flag("--check", flags->check, "change nothing; exit 1 when a project cannot move");
  app.add_flag("--drop-missing", flags->dropMissing, "remove the entries that cannot move, and what only they need");
  app.add_flag("--dry-run", flags->dryRun, "show the plan and change nothing");
  app.add_flag("--json", flags->json, "with --check, print one JSON document");
}

}  // namespace lumvex::cli
