#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "project/dependency.h"
#include "project/paths.h"

namespace lumvex::project {

class TomlSource;

// The [project] table: what the project directory targets.
struct Project {
  std::string Name;
  std::string Minecraft;
  std::string Platform;
  std::string PlatformVersion;
  // "client", "server" or "both".
  std::string Side;
  // The least stable version type accepted: "release", "beta" or "alpha";
  // empty when the manifest does not say.
  std::string Channel;

  friend bool operator==(const Project&, const Project&) = default;
};

// The manifest "./lumvex.toml": the user's declaration of the project. A
// copy is a deep copy of the declaration; copies share the source text.
struct Manifest {
  // Format version, written back as loaded.
  std::uint16_t Version = 0;
  project::Project Project;
  std::optional<project::Paths> Paths;
  // Absent when the file has no [dependencies] table; keys in byte order.
  std::optional<std::map<std::string, Dependency>> Dependencies;

  // The file the manifest was read from, so that saving edits the user's
  // text instead of writing it anew; none for a manifest made from scratch.
  std::shared_ptr<const TomlSource> Source;
  // The [paths] record, or an all-empty one giving every default.
  project::Paths GetPath() const;
  // Stores `entry` under `name`, creating the dependency map when needed.
  void SetDependency(const std::string& name, Dependency entry);
  // The first remote entry that names the project (project_names.h); none
  // when no entry does.
  const std::map<std::string, Dependency>::value_type* FindEntryOf(std::string_view projectID,
                                                                   std::string_view slug) const;

  // Manifests are equal when they declare the same; where they were read
  // from does not count.
  friend bool operator==(const Manifest& a, const Manifest& b) {
    return a.Version == b.Version && a.Project == b.Project && a.Paths == b.Paths && a.Dependencies == b.Dependencies;
  }
};

inline constexpr std::string_view kManifestPath = "./lumvex.toml";

// The manifest's TOML text. A manifest made from scratch, or read from a file
// in the layout lumvex writes, gets that layout. A manifest read from any
// other file gets that file's text with only what changed edited in place.
// When a change cannot be made in place the whole text is laid out anew, and
// `rewriteNotice`, when given, receives the one line that says so.
Result<std::string> EncodeManifest(const Manifest& manifest, std::string* rewriteNotice = nullptr);

// Reads "./lumvex.toml". A missing file gives the open error, for which
// IsNotExist() is true.
Result<Manifest> LoadManifest();

// Reads a manifest from its TOML text; `origin` is the file name shown in
// errors.
Result<Manifest> DecodeManifest(std::string text, std::string origin);

}  // namespace lumvex::project
