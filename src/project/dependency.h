#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex::project {

// The version types a channel accepts, most stable first: "release" takes
// releases, "beta" also betas, "alpha" every type.
inline constexpr std::string_view kChannels[] = {"release", "beta", "alpha"};

// Empty (no channel) or one of kChannels.
Result<void> ValidateChannel(std::string_view channel);

// One entry of the manifest's [dependencies] table: a Modrinth project
// (remote) or a file already in the project directory (local).
struct Dependency {
  // Modrinth project ID; when empty the entry's name identifies the project.
  std::string ProjectID;
  // Empty or "*" for any compatible version, else a version number or ID.
  std::string Version;
  std::string Path;
  // The least stable version type accepted for this entry ("release",
  // "beta" or "alpha"); empty: the project's channel.
  std::string Channel;
  // False for a Modrinth project installed switched off: its file carries
  // the loaders' ".disabled" suffix, so the game skips it. Local files say
  // so in their own path.
  bool Enabled = true;

  bool IsLocal() const { return !Path.empty(); }
  bool IsRemote() const { return Path.empty(); }

  Result<void> Validate() const;

  // The TOML text of the entry's value: the bare version as a string when
  // neither project ID nor path is set, otherwise an inline table.
  Result<std::string> MarshalTOML() const;
  // Fills the entry from the raw TOML text of its value: a double-quoted
  // string (the version) or an inline table with project_id, version, path.
  Result<void> UnmarshalTOML(std::string_view text);

  friend bool operator==(const Dependency&, const Dependency&) = default;
};

}  // namespace lumvex::project
