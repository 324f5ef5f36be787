#include "cli/minecraft_version.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "base/closest_name.h"
#include "base/quote.h"
#include "prompt/status_line.h"

namespace lumvex::cli {
namespace {

constexpr std::size_t kSuggestions = 3;

}  // namespace

Result<std::optional<std::string>> minecraftVersionProblem(CommandContext& context, const std::string& minecraft) {
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  std::vector<modrinth::GameVersion> known;
  {
    prompt::StatusScope status(context.console.Status(), "Checking the Minecraft version");
    LUMVEX_TRY_ASSIGN(known, client->GetGameVersions(context.stop));
  }
  if (std::ranges::any_of(known, [&](const modrinth::GameVersion& v) { return v.Version == minecraft; })) {
    return std::optional<std::string>{};
  }
  std::vector<std::string_view> releases;
  for (const modrinth::GameVersion& version : known) {
    if (version.VersionType == "release") releases.push_back(version.Version);
  }
  const std::string unknown = fmt::format("Minecraft version {} is not one Modrinth knows", quote(minecraft));
  const std::vector<std::string_view> closest = ClosestNames(minecraft, releases, kSuggestions);
  if (!closest.empty()) return fmt::format("{}; did you mean {}?", unknown, ListOf(closest));
  if (!releases.empty()) return fmt::format("{}; the newest release is {}", unknown, releases.front());
  return unknown;
}

Result<void> checkMinecraftVersion(CommandContext& context, const std::string& minecraft) {
  LUMVEX_TRY_ASSIGN(const std::optional<std::string> problem, minecraftVersionProblem(context, minecraft));
  if (problem) return Fail("lumvex.toml: " + *problem);
  return {};
}

}  // namespace lumvex::cli
