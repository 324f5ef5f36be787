#include "cli/search_hits.h"

#include <fmt/format.h>

#include "base/quote.h"
#include "prompt/prompt.h"

namespace lumvex::cli {

Result<std::string> chooseSearchHit(prompt::Console& console, const std::vector<modrinth::Project>& hits) {
  for (std::size_t i = 0; i < hits.size(); ++i) {
    // Titles and authors come from the service: no terminal control reaches the screen.
    console.Out() << fmt::format("  [{}] {} ({})\n", i + 1, Printable(hits[i].Title), Printable(hits[i].Author));
  }
  LUMVEX_TRY_ASSIGN(std::uint8_t number, prompt::Choice(console, "Select item: ", hits.size()));
  if (number < 1 || number > hits.size()) {
    return Fail(fmt::format("selection must be between 1 and {}", hits.size()));
  }
  return hits[number - 1].ID;
}

std::vector<std::vector<std::string>> minecraftVersionFacets(const std::string& minecraft) {
  return {{"versions:" + minecraft}};
}

}  // namespace lumvex::cli
