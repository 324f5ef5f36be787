/*
 * Compares the locked packages with what Modrinth offers and prints the outcome as a table or as
 * JSON, changing no file. The executor works on its own copy of the session's manifest, hands it
 * to FindOutdated together with the lock, and passes the findings to one of the two printers.
 * Findings alone do not change the exit status; that takes --exit-code.
 */
#include <fmt/format.h>

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "base/quote.h"
#include "base/terminal_stream.h"
#include "base/text_columns.h"
#include "cli/commands.h"
#include "cli/package_listing.h"
#include "install/channel.h"
#include "install/compatibility.h"
#include "install/outdated.h"

namespace lumvex::cli {
namespace {

struct OutdatedFlags {
  bool json = false;
  bool exitCode = false;
  // Empty means the option was not given, and the manifest's own channel setting applies.
  std::string channel;
};

void printTable(std::ostream& out, const project::Manifest& manifest,
                const std::vector<install::OutdatedPackage>& outdated) {
  if (outdated.empty()) {
    out << "Every package is up to date.\n";
    return;
  }
  const std::string target = fmt::format("Minecraft {} on {}", Printable(manifest.Project.Minecraft),
                                         Printable(install::NormalizedPlatform(manifest.Project.Platform)));
  std::vector<std::vector<std::string>> rows;
  for (const install::OutdatedPackage& o : outdated) {
    const std::string newest = ShownVersion(o.newest.VersionNumber, o.newest.VersionType);
    std::string offered;
    // Only a newer version gets the arrow, as in "-> 1.2.0". The other two kinds are put in words,
    // so that an older version is not mistaken for an upgrade and a project without any suiting
    // version is still listed.
    switch (o.kind) {
      case install::Offer::newer:
        offered = "-> " + newest;
        break;
      case install::Offer::olderOnly:
        offered = fmt::format("no newer version for {}; newest {}", target, newest);
        break;
      case install::Offer::noVersion:
        offered = "no version for " + target;
        break;
    }
    rows.push_back({Printable(o.package->Name), ShownVersion(o.package->Version, o.package->VersionType), offered});
  }
  // The number in the heading counts all rows, those without a newer version included.
  out << terminal::Paint(out, terminal::Style::Heading, fmt::format("Outdated ({})", rows.size())) << '\n'
      << FormatColumns(rows);
}

// A package the rules offer no newer version has none here.
void printJson(std::ostream& out, const std::vector<install::OutdatedPackage>& outdated) {
  // An empty list still prints a document, {"outdated":[]}, where the table prints a sentence;
  // scripts can parse the output either way.
  boost::json::array packages;
  for (const install::OutdatedPackage& o : outdated) {
    // Packages of the other two kinds stay in the list, with null in the three newest fields, even
    // when an older version was found.
    const bool newer = o.kind == install::Offer::newer;
    packages.push_back(boost::json::object{
        {"name", o.package->Name},
        {"project_id", o.package->ProjectID},
        {"version_id", o.package->VersionID},
        {"version", o.package->Version},
        {"version_type", JsonVersionType(*o.package)},
        {"newest_version_id", newer ? boost::json::value(o.newest.ID) : boost::json::value(nullptr)},
        {"newest_version", newer ? boost::json::value(o.newest.VersionNumber) : boost::json::value(nullptr)},
        {"newest_version_type", newer ? boost::json::value(o.newest.VersionType) : boost::json::value(nullptr)}});
  }
  out << boost::json::serialize(boost::json::object{{"outdated", std::move(packages)}}) << '\n';
}

Result<void> outdatedCmdExecutor(CommandContext& context, const OutdatedFlags& flags) {
  LUMVEX_TRY_ASSIGN(const project::Manifest* loaded, context.session.Manifest());
  // The run's channel changes what is offered, not lumvex.toml.
  project::Manifest manifest = *loaded;
  // Must come before FindOutdated, which reads the channel from this copy.
  if (!flags.channel.empty()) install::SetChannel(manifest, flags.channel);
  LUMVEX_TRY_ASSIGN(const project::Lock lock, project::LoadLock());
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  LUMVEX_TRY_ASSIGN(const auto outdated, install::FindOutdated(context.stop, *client, manifest, lock));
  if (flags.json) {
    printJson(context.console.Out(), outdated);
  } else {
    printTable(context.console.Out(), manifest, outdated);
  }
  // Any finding counts, also a package that has no version or only an older one for this project.
  // The function still succeeds; only the exit code changes.
  if (flags.exitCode && !outdated.empty()) context.exitCode = kExitFindings;
  return {};
}

}  // namespace

void RegisterOutdatedCommand(CommandTree& tree) {
  // The callback's copy of the pointer keeps the bound fields alive until the command runs.
  auto flags = std::make_shared<OutdatedFlags>();
  CLI::App& app =
      tree.Add({.use = "outdated",
                .shortText = "List the packages that have a newer version",
                .longText = "List every package of lumvex.lock that has a newer version suiting the project, with "
                            "its locked and its newest version, asking Modrinth in bulk.\n"
                            "With --exit-code, exit 1 when anything is out of date.",
                .example = "  lumvex outdated\n  lumvex outdated --json\n  lumvex outdated --exit-code",
                .preRun = requireManifest,
                .run = [flags](CommandContext& context) { return outdatedCmdExecutor(context, *flags); }});
  app.add_flag("--json", flags->json, "print one JSON document");
  app.add_flag("--exit-code", flags->exitCode, "exit 1 when a package is out of date");
  // Another word is refused while the command line is parsed, so the executor sees one of these
  // three or an empty string.
  app.add_option("--channel", flags->channel, "the least stable version type to offer: release, beta or alpha")
      ->check(CLI::IsMember({"release", "beta", "alpha"}));
}

}  // namespace lumvex::cli
