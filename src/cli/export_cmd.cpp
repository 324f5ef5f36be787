/*
 * Adds the command that writes the project as a Modrinth pack. Registration ties the flags to one
 * shared options struct; parsing fills it, and the executor hands it to the exporter with the
 * manifest and lock of the session's project, then prints the summary.
 */
#include <fmt/format.h>

#include "base/quote.h"
#include "cli/commands.h"
#include "modpack/export.h"

namespace lumvex::cli {
namespace {

// Each step ends the command on failure, so the "Wrote" line appears only once the pack export has
// succeeded.
Result<void> exportCmdExecutor(CommandContext& context, const modpack::ExportOptions& options) {
  LUMVEX_TRY_ASSIGN(const install::LoadedProject* loaded, context.session.Project());
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  LUMVEX_TRY_ASSIGN(const modpack::ExportSummary summary,
                    modpack::ExportPack(context.stop, *client, loaded->manifest, loaded->lock.lock, options));
  context.console.Out() << fmt::format("Wrote {}: {} files to download, {} files in overrides.\n",
                                       Printable(summary.output), summary.downloads, summary.overrides);
  return {};
}

}  // namespace

void RegisterExportCommand(CommandTree& tree) {
  // The run callback holds a share of this struct, which keeps it alive after registration
  // returns; the flags below are bound to its fields by reference.
  auto options = std::make_shared<modpack::ExportOptions>();
  CLI::App& app = tree.Add(
      {.use = "export",
       .shortText = "Write the project as a Modrinth pack (.mrpack)",
       .longText = "Write the project as a Modrinth pack: the Modrinth packages of lumvex.lock as files to download, "
                   "the local packages and the included files in the pack's overrides.",
       .example = "  lumvex export\n  lumvex export -o my-pack.mrpack --pack-version 2.0.0 --include config",
       .preRun = requireManifest,
       .run = [options](CommandContext& context) { return exportCmdExecutor(context, *options); },
       .flagFiles = {{"output", "mrpack"}, {"include", "*"}}});
  app.add_option("-o,--output", options->output, "the pack file (default <name>-<version>.mrpack)")
      ->type_name("a file name");
  app.add_option("--pack-version", options->packVersion, "the pack's version (default 1.0.0)")->type_name("a version");
  // TakeAll keeps each value when the flag is repeated: `--include config --include docs` leaves
  // two entries.
  app.add_option("--include", options->includes, "a file or folder to carry in the overrides (repeatable)")
      ->type_name("a path in the project")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

}  // namespace lumvex::cli
