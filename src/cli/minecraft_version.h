#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "cli/command.h"

namespace lumvex::cli {

// What is wrong with `minecraft` as a project's Minecraft version: nothing
// when the service knows it, otherwise a message naming the closest known
// releases (or the newest one). The service's list is asked once a run.
Result<std::optional<std::string>> minecraftVersionProblem(CommandContext& context, const std::string& minecraft);

// The service's record of `minecraft`; a version it does not know fails
// with that message.
Result<modrinth::GameVersion> knownMinecraftVersion(CommandContext& context, const std::string& minecraft);

// Fails with that message when there is one.
Result<void> checkMinecraftVersion(CommandContext& context, const std::string& minecraft);

}  // namespace lumvex::cli
