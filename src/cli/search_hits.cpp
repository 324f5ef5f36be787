/*
 * Turns project search results into a numbered menu, and a project's settings into search filters.
 * The menu half prints the hits, asks for a number and hands back the ID behind it. The filter
 * half builds lists of lists, where Modrinth needs one match from each inner list.
 */
#include "cli/search_hits.h"

#include <fmt/format.h>

#include "base/quote.h"
#include "install/compatibility.h"
#include "prompt/prompt.h"

namespace lumvex::cli {

std::string titleAndAuthor(const modrinth::Project& hit) {
  // Titles and authors come from the service: no terminal control reaches the screen.
  return fmt::format("{} ({})", Printable(hit.Title), Printable(hit.Author));
}

Result<std::string> chooseSearchHit(prompt::Console& console, const std::vector<modrinth::Project>& hits,
                                    const HitDescription& describe, std::string_view footer) {
  for (std::size_t i = 0; i < hits.size(); ++i) console.Out() << fmt::format("  [{}] {}\n", i + 1, describe(hits[i]));
  if (!footer.empty()) console.Out() << footer << '\n';
  LUMVEX_TRY_ASSIGN(std::uint8_t number, prompt::Choice(console, "Select item: ", hits.size()));
  // Checked before the subtraction below: 0 would wrap around, and with no hits each number is
  // refused.
  if (number < 1 || number > hits.size()) {
    return Fail(fmt::format("selection must be between 1 and {}", hits.size()));
  }
  return hits[number - 1].ID;
}

std::vector<std::vector<std::string>> minecraftVersionFacets(const std::string& minecraft) {
  return {{"versions:" + minecraft}};
}

std::vector<std::vector<std::string>> projectFacets(const project::Project& project) {
  std::vector<std::vector<std::string>> facets = minecraftVersionFacets(project.Minecraft);
  std::vector<std::string> kinds;
  // The loader names of the service (NeoForge is "neoforge" there), and
  // the other loaders whose mods the platform runs.
  if (!project.Platform.empty() && project.Platform != "vanilla") {
    for (const std::string& loader : install::PlatformLoaders(project.Platform))
      kinds.push_back("categories:" + loader);
  }
  kinds.emplace_back("project_type:datapack");
  if (project.Side != "server") {
    kinds.emplace_back("project_type:resourcepack");
    kinds.emplace_back("project_type:shader");
  }
  // The kinds share one inner list, so a hit needs to match one of them. A vanilla server project
  // on 1.21.1 gives {{"versions:1.21.1"}, {"project_type:datapack"}}.
  facets.push_back(std::move(kinds));
  return facets;
}

}  // namespace lumvex::cli
