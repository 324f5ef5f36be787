/*
 * Implements the search command: it gets a query, asks the service for hits that fit the project,
 * lets the user choose one and hands its ID on as a change to the project. The manifest supplies
 * the search facets and also the platform by which a hit is labelled mod or plugin. The parsed
 * flags are shared between the option parser, which fills them, and the run callback, which reads
 * them later.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/quote.h"
#include "cli/commands.h"
#include "cli/minecraft_version.h"
#include "cli/search_hits.h"
#include "install/change_project.h"
#include "project/kinds.h"
#include "project/manifest.h"
#include "project/targets.h"
#include "prompt/prompt.h"

namespace lumvex::cli {
namespace {

// Without flags a search asks for the first ten hits.
constexpr std::uint8_t kDefaultLimit = 10;
// Has to stay at or below 255, because a limit checked against it is narrowed to eight bits for
// the request.
constexpr std::uint8_t kMaxLimit = 100;

struct SearchFlags {
  std::string index;
  std::uint32_t offset = 0;
  std::uint16_t limit = 0;  // 0 to kMaxLimit; CLI11 would read a uint8_t as a character
  // Set when the command is registered and read when it runs. It tells a typed "--limit 0" from no
  // flag at all, which the value 0 alone cannot.
  CLI::Option* limitOption = nullptr;
};

// What a hit is: the service calls plugins "mod" and tells them by their
// loaders, which on a plugin platform the search asked for.
std::string hitKind(const modrinth::Project& hit, const std::string& platform) {
  // Types other than mod are shown as the service names them; only "mod" needs a closer look.
  if (hit.ProjectType != project::kMod.key) return hit.ProjectType;
  if (project::IsPluginPlatform(platform) && std::ranges::find(hit.Categories, platform) != hit.Categories.end()) {
    return std::string(project::kPlugin.key);
  }
  // Only a hit whose single category is "datapack" counts as one. With a second category, such as
  // a loader, it is still shown as a mod.
  if (hit.Categories.size() == 1 && hit.Categories.front() == "datapack") return std::string(project::kDatapack.key);
  return std::string(project::kMod.key);
}

// "12,345 downloads".
std::string downloadsText(std::int64_t downloads) {
  // A negative count is shown as 0.
  std::string digits = std::to_string(std::max<std::int64_t>(downloads, 0));
  // Works from the right, so a comma already placed does not shift the next position: 1234567
  // becomes "1234,567" at 7, then "1,234,567" at 4, and stops at 1.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits + (downloads == 1 ? " download" : " downloads");
}

// How to see the hits after these, when there are more.
std::string moreHint(std::uint32_t offset, std::size_t shown, std::uint64_t total, const std::string& query) {
  // Offsets count from 0 and the text from 1: offset 10 with 10 hits of 45 reads "Showing 11 to 20
  // of 45" and suggests --offset 20. At offset 40 with 5 hits the end is reached and the hint is
  // empty.
  const std::uint64_t next = offset + shown;
  if (next >= total) return {};
  return fmt::format("Showing {} to {} of {}; lumvex search --offset {} {} shows the next ones.", offset + 1, next,
                     total, next, Printable(query));
}

Result<std::string> searchQuery(CommandContext& context) {
  // Asks only when no word was given; otherwise the words are joined with spaces, so a query of
  // several words needs no quotes.
  if (context.args.empty()) return prompt::String(context.console, "Enter search query: ");
  std::string query;
  for (const std::string& word : context.args) query += (query.empty() ? "" : " ") + word;
  return query;
}

Result<void> searchCmdExecutor(CommandContext& context, const SearchFlags& flags) {
  LUMVEX_TRY_ASSIGN(std::string query, searchQuery(context));
  LUMVEX_TRY_ASSIGN(const project::Manifest* loaded, context.session.Manifest());
  const project::Manifest& manifest = *loaded;
  LUMVEX_TRY(checkMinecraftVersion(context, manifest.Project.Minecraft));
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());

  modrinth::SearchPar search;
  // Copied before the move below, because the hint for further hits repeats the query after the
  // search has taken it.
  const std::string queryText = query;
  search.Query = std::move(query);
  search.Facets = projectFacets(manifest.Project);
  search.Index = flags.index;
  search.Offset = flags.offset;
  // The cast loses nothing, as the option's range check has already held the value to kMaxLimit.
  search.Limit = flags.limitOption->count() > 0 ? static_cast<std::uint8_t>(flags.limit) : kDefaultLimit;
  modrinth::SearchRes result;
  {
    // The inner block ends the status before the results are printed.
    prompt::StatusScope status(context.console.Status(), "Searching Modrinth");
    LUMVEX_TRY_ASSIGN(result, client->Search(context.stop, std::move(search)));
  }
  if (result.Hits.empty()) {
    context.console.Out() << "No results\n";
    return {};
  }
  // Never less than what has been seen: if the service reports 22 but offset 20 brought 5 hits,
  // the total is 25. This keeps the heading and the hint from naming a total below the hits on
  // show.
  const std::uint64_t total = std::max<std::uint64_t>(result.TotalHits, flags.offset + result.Hits.size());
  context.console.Out() << fmt::format("Found {} {}\n", total, total == 1 ? "project" : "projects");
  const std::string& platform = manifest.Project.Platform;
  LUMVEX_TRY_ASSIGN(std::string id, chooseSearchHit(
                                        context.console, result.Hits,
                                        [&](const modrinth::Project& hit) {
                                          return fmt::format("{}, {}, {}", titleAndAuthor(hit), hitKind(hit, platform),
                                                             downloadsText(hit.Downloads));
                                        },
                                        moreHint(flags.offset, result.Hits.size(), total, queryText)));
  // From here the chosen hit is handled as a request that names one project by its ID.
  return changeProject(context, install::NamedProjectsRequest({id}));
}

}  // namespace

void RegisterSearchCommand(CommandTree& tree) {
  // The options write into this object after this function has returned, so it is shared; the copy
  // held by the run callback keeps it alive.
  auto flags = std::make_shared<SearchFlags>();
  CLI::App& app =
      tree.Add(changingCommand({.use = "search [query]",
                                .shortText = "Search a Modrinth project",
                                .longText = "Search Modrinth projects by query.\nIf no query is provided, starts an "
                                            "interactive search.",
                                .example = "  lumvex search\n  lumvex search Sodium",
                                .preRun = requireCheckedProject,
                                .run = [flags](CommandContext& context) { return searchCmdExecutor(context, *flags); },
                                .flagWords = {{"index", {"relevance", "downloads", "follows", "newest", "updated"}}}}));
  app.add_option("-i,--index", flags->index, "result ordering: relevance, downloads, follows, newest or updated");
  app.add_option("-o,--offset", flags->offset, "offset (default 0)")->type_name("a whole number from 0 to 4294967295");
  // The service never answers with more than kMaxLimit hits.
  flags->limitOption =
      app.add_option("-l,--limit", flags->limit, fmt::format("limit, <={} (default {})", kMaxLimit, kDefaultLimit))
          ->type_name(fmt::format("a whole number from 0 to {}", kMaxLimit))
          ->check(CLI::Range(0, static_cast<int>(kMaxLimit)).description(""));
}

}  // namespace lumvex::cli
