/*
 * Turns the arguments of the add command into project IDs and hands them over as a single change
 * request. Each argument is split into a reference and an optional version; the reference is
 * resolved by lookup or search, and the version is then checked against those the found project
 * has. The registration and the handler share one flags record, which CLI11 fills before the
 * handler reads it. The change itself is the last step, so an argument that fails to resolve ends
 * the command before it.
 */
#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "base/closest_name.h"
#include "base/quote.h"
#include "base/word_list.h"
#include "cli/commands.h"
#include "cli/minecraft_version.h"
#include "cli/project_reference.h"
#include "cli/search_hits.h"
#include "install/change_project.h"
#include "project/manifest.h"

namespace lumvex::cli {
namespace {

constexpr long long kNotFound = 404;
// Versions named when a pinned one does not exist.
constexpr std::size_t kSuggestedVersions = 3;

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

  // The search is narrowed by the manifest's Minecraft version, which the exact lookup above is
  // not, so a project can be found by its slug and yet be absent from the hits.
  modrinth::SearchPar search;
  search.Query = normalized.text;
  search.Facets = minecraftVersionFacets(manifest.Project.Minecraft);
  search.Limit = 10;
  status.Update(fmt::format("Searching for {}", Printable(normalized.text)));
  LUMVEX_TRY_ASSIGN(modrinth::SearchRes result, client->Search(context.stop, std::move(search)));
  if (result.Hits.empty()) return Fail(fmt::format("no Modrinth project found for {}", quote(reference)));
  // A single hit is taken without a question, so its title and slug are reported; the ID stands in
  // where the slug is empty.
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

// The pin of `version` on a project, once the project is known to have
// that version; one it lacks is named with the closest it has.
Result<install::VersionPin> pinOf(CommandContext& context, const std::string& projectID, const std::string& version) {
  // The caller has only an ID at this point, so the project is fetched again for its title, which
  // the messages use, and its slug, which the pin carries.
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  LUMVEX_TRY_ASSIGN(const modrinth::DetailedProject project, client->Get(context.stop, projectID));
  // Declared outside the block so that the list outlives the status line, which ends with the
  // inner scope before a message is built.
  std::vector<modrinth::Version> versions;
  {
    prompt::StatusScope status(context.console.Status(), fmt::format("Looking up {}", Printable(project.Title)));
    LUMVEX_TRY_ASSIGN(versions, client->GetVersions(context.stop, project.ID));
  }
  // Either the version number or the version's ID matches, compared exactly; the pin then keeps
  // the text as it was typed, whichever of the two it was.
  const auto has = [&](const modrinth::Version& v) { return v.VersionNumber == version || v.ID == version; };
  if (std::ranges::any_of(versions, has)) return install::VersionPin{project.ID, project.Slug, version};
  std::string message = fmt::format("project {} has no version {}", quote(project.Title), quote(version));
  // These are views into the strings of `versions`, so that vector must stay unchanged for as long
  // as `numbers` and `closest` are in use.
  std::vector<std::string_view> numbers;
  for (const modrinth::Version& v : versions) numbers.push_back(v.VersionNumber);
  const std::vector<std::string_view> closest = ClosestNames(version, numbers, kSuggestedVersions);
  if (!closest.empty()) return Fail(fmt::format("{}; did you mean {}?", message, ListOf(closest, "or")));
  // Calling the first entry the newest relies on GetVersions listing versions newest first;
  // sorting the list differently above would make this message wrong.
  if (!numbers.empty()) return Fail(fmt::format("{}; the newest is {}", message, numbers.front()));
  return Fail(std::move(message));
}

// CLI11 writes into these fields by reference, so the record must live as long as the command
// tree; the handler's shared pointer sees to that.
struct AddFlags {
  std::string channel;
  bool withOptional = false;
  bool noChecks = false;
  bool dryRun = false;
};

// The manifest's Minecraft version is checked before any argument is resolved, because the
// searches filter by it.
Result<void> addCmdExecutor(CommandContext& context, const AddFlags& flags) {
  LUMVEX_TRY_ASSIGN(const project::Manifest* manifest, context.session.Manifest());
  LUMVEX_TRY(checkMinecraftVersion(context, manifest->Project.Minecraft));
  // Starts with no names, since IDs are known only after the loop below resolves them one by one.
  install::ChangeRequest request = install::NamedProjectsRequest({}, flags.dryRun);
  request.withOptional = flags.withOptional;
  request.namedChannel = flags.channel;
  for (const std::string& argument : context.args) {
    const PinnedReference reference = splitPinnedVersion(argument);
    LUMVEX_TRY_ASSIGN(std::string id, resolveAddReference(context, *manifest, reference.reference));
    if (!reference.version.empty()) {
      // The pin has to be made before `id` is moved into the request below. An argument without a
      // version adds a name and no pin, so `pins` can be shorter than `named` and the two must not
      // be matched by index.
      LUMVEX_TRY_ASSIGN(install::VersionPin pin, pinOf(context, id, reference.version));
      request.pins.push_back(std::move(pin));
    }
    request.named.push_back(std::move(id));
  }
  return changeProject(context, request, !flags.noChecks);
}

}  // namespace

void RegisterAddCommand(CommandTree& tree) {
  auto flags = std::make_shared<AddFlags>();
  // Having a pre-run check also makes CommandTree enter the enclosing project first, so the
  // handler finds the manifest even when started in a subfolder. With minArgs at 1 the handler's
  // loop runs at least once.
  CLI::App& app = tree.Add(changingCommand(
      {.use = "add <project> [project...]",
       .shortText = "Add a Modrinth project",
       .longText = "Add a Modrinth project by slug, project ID, URL, or search query.",
       .example = "  lumvex add sodium\n  lumvex add AANobbMI\n  lumvex add https://modrinth.com/mod/sodium",
       .minArgs = 1,
       .preRun = requireCheckedProject,
       .run = [flags](CommandContext& context) { return addCmdExecutor(context, *flags); }}));
  app.add_option("--channel", flags->channel,
                 "the least stable version type to take, kept in the new entries: release, beta or alpha")
      ->check(CLI::IsMember({"release", "beta", "alpha"}));
  app.add_flag("--with-optional", flags->withOptional,
               "also add the optional dependencies of the projects named, as projects named");
  AddNoChecksFlag(app, flags->noChecks);
  app.add_flag("--dry-run", flags->dryRun, "show the plan and change nothing");
}

}  // namespace lumvex::cli
