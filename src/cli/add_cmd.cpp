#include <fmt/format.h>

#include <memory>

#include "base/quote.h"
#include "cli/commands.h"
#include "cli/install_projects.h"
#include "cli/minecraft_version.h"
#include "cli/project_reference.h"
#include "cli/search_hits.h"
#include "project/manifest.h"

namespace lumvex::cli {
namespace {

constexpr long long kNotFound = 404;

// Turns one reference into a project ID: by lookup, and for a plain
// reference the lookup does not find, by a search with a numbered choice.
Result<std::string> resolveAddReference(CommandContext& context, const project::Manifest& manifest,
                                        const std::string& reference) {
  LUMVEX_TRY_ASSIGN(NormalizedReference normalized, normalizeModrinthReference(reference, context.options.webHost));
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  prompt::StatusScope status(context.console.Status(), fmt::format("Looking up {}", Printable(normalized.text)));
  auto project = client->Get(context.stop, normalized.text);
  if (project) return project->ID;
  // The service answers an unknown project with 404, with or without an
  // error body; only then is free text worth a search.
  if (normalized.fromPageAddress || project.error().HttpStatus() != kNotFound) return Fail(project.error());

  modrinth::SearchPar search;
  search.Query = normalized.text;
  search.Facets = minecraftVersionFacets(manifest.Project.Minecraft);
  search.Limit = 10;
  status.Update(fmt::format("Searching for {}", Printable(normalized.text)));
  LUMVEX_TRY_ASSIGN(modrinth::SearchRes result, client->Search(context.stop, std::move(search)));
  if (result.Hits.empty()) return Fail(fmt::format("no Modrinth project found for {}", quote(reference)));
  if (result.Hits.size() == 1) {
    const modrinth::Project& hit = result.Hits.front();
    // Piped runs keep their transcript; at a terminal the pick is named
    // before the plan.
    context.console.Summary(fmt::format("{} is {} ({})", quote(reference), Printable(hit.Title),
                                        Printable(hit.Slug.empty() ? hit.ID : hit.Slug)));
    return hit.ID;
  }
  context.console.Out() << fmt::format("{} did not match an exact project. Select a search result:\n",
                                       quote(reference));
  return chooseSearchHit(context.console, result.Hits);
}

Result<void> addCmdExecutor(CommandContext& context, const installFlags& flags) {
  LUMVEX_TRY_ASSIGN(project::Manifest manifest, loadManifest(context));
  LUMVEX_TRY(checkMinecraftVersion(context, manifest.Project.Minecraft));
  std::vector<std::string> projectIDs;
  for (const std::string& reference : context.args) {
    LUMVEX_TRY_ASSIGN(std::string id, resolveAddReference(context, manifest, reference));
    projectIDs.push_back(std::move(id));
  }
  return installProjects(context, projectIDs, flags);
}

}  // namespace

void RegisterAddCommand(CommandTree& tree) {
  auto flags = std::make_shared<installFlags>();
  CLI::App& app =
      tree.Add({.use = "add <project> [project...]",
                .shortText = "Add a Modrinth project",
                .longText = "Add a Modrinth project by slug, project ID, URL, or search query.",
                .example = "  lumvex add sodium\n  lumvex add AANobbMI\n  lumvex add https://modrinth.com/mod/sodium",
                .minArgs = 1,
                .changesProject = true,
                .asks = true,
                .fetchesFiles = true,
                .preRun = requireCheckedProject,
                .run = [flags](CommandContext& context) { return addCmdExecutor(context, *flags); }});
  app.add_option("--channel", flags->options.channel,
                 "the least stable version type to take, kept in the new entries: release, beta or alpha")
      ->check(CLI::IsMember({"release", "beta", "alpha"}));
  app.add_flag("--with-optional", flags->options.withOptional,
               "also add the optional dependencies of the projects named, as projects named");
  AddNoChecksFlag(app, flags->noChecks);
  app.add_flag("--dry-run", flags->dryRun, "show the plan and change nothing");
}

}  // namespace lumvex::cli
