/*
 * Decides whether Modrinth lists a Minecraft version, and words the complaint when it does not.
 * lookUp does the work: it gives back the record or a message, while a failed request stays an
 * error of the Result. The public functions reshape that answer into an optional message, a record
 * or failure, or a failure that points at lumvex.toml.
 */
#include "cli/minecraft_version.h"

#include <fmt/format.h>

#include <algorithm>
#include <variant>
#include <vector>

#include "base/closest_name.h"
#include "base/quote.h"
#include "base/word_list.h"
#include "prompt/status_line.h"

namespace lumvex::cli {
namespace {

// The most names one "did you mean" message offers.
constexpr std::size_t kSuggestions = 3;

// The service's record of `minecraft`, or what is wrong with it.
Result<std::variant<modrinth::GameVersion, std::string>> lookUp(CommandContext& context, const std::string& minecraft) {
  LUMVEX_TRY_ASSIGN(modrinth::Client * client, context.services.Client());
  std::vector<modrinth::GameVersion> known;
  {
    // The inner block ends the status line as soon as the answer is in or the request fails; the
    // list is declared outside so that it outlives the block.
    prompt::StatusScope status(context.console.Status(), "Checking the Minecraft version");
    LUMVEX_TRY_ASSIGN(known, client->GetGameVersions(context.stop));
  }
  const auto found = std::ranges::find(known, minecraft, &modrinth::GameVersion::Version);
  if (found != known.end()) return *found;
  std::vector<std::string_view> releases;
  for (const modrinth::GameVersion& version : known) {
    // Any listed version is accepted by exact name, but only releases are suggested for a mistyped
    // one.
    if (version.VersionType == "release") releases.push_back(version.Version);
  }
  const std::string unknown = fmt::format("Minecraft version {} is not one Modrinth knows", quote(minecraft));
  const std::vector<std::string_view> closest = ClosestNames(minecraft, releases, kSuggestions);
  if (!closest.empty()) return fmt::format("{}; did you mean {}?", unknown, ListOf(closest, "or"));
  // Takes the first release as the newest, so it relies on the service listing newer versions
  // first; nothing here sorts them.
  if (!releases.empty()) return fmt::format("{}; the newest release is {}", unknown, releases.front());
  return unknown;
}

}  // namespace

Result<std::optional<std::string>> minecraftVersionProblem(CommandContext& context, const std::string& minecraft) {
  LUMVEX_TRY_ASSIGN(auto found, lookUp(context, minecraft));
  if (auto* problem = std::get_if<std::string>(&found)) return std::optional<std::string>(std::move(*problem));
  return std::optional<std::string>{};
}

Result<modrinth::GameVersion> knownMinecraftVersion(CommandContext& context, const std::string& minecraft) {
  LUMVEX_TRY_ASSIGN(auto found, lookUp(context, minecraft));
  if (auto* problem = std::get_if<std::string>(&found)) return Fail(std::move(*problem));
  return std::get<modrinth::GameVersion>(std::move(found));
}

Result<void> checkMinecraftVersion(CommandContext& context, const std::string& minecraft) {
  LUMVEX_TRY_ASSIGN(const std::optional<std::string> problem, minecraftVersionProblem(context, minecraft));
  if (problem) return Fail("lumvex.toml: " + *problem);
  return {};
}

}  // namespace lumvex::cli
