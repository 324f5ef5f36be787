#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "project/dependency.h"
#include "project/paths.h"

namespace lumvex::project {

// The [project] table: what the project directory targets.
struct Project {
  std::string Name;
  std::string Minecraft;
  std::string Platform;
  std::string PlatformVersion;
  // "client", "server" or "both".
  std::string Side;

  friend bool operator==(const Project&, const Project&) = default;
};

// The manifest "./lumvex.toml": the user's declaration of the project. A
// copy is a deep copy.
struct Manifest {
  // Format version, written back as loaded.
  std::uint16_t Version = 0;
  project::Project Project;
  std::optional<project::Paths> Paths;
  // Absent when the file has no [dependencies] table; keys in byte order.
  std::optional<std::map<std::string, Dependency>> Dependencies;

  // The [paths] record, or an all-empty one giving every default.
  project::Paths GetPath() const;
  // Stores `entry` under `name`, creating the dependency map when needed.
  void SetDependency(const std::string& name, Dependency entry);

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

inline constexpr std::string_view kManifestPath = "./lumvex.toml";

// The manifest's TOML text, as lumvex writes it.
Result<std::string> EncodeManifest(const Manifest& manifest);

// "./lumvex.toml" as read: the model and the bytes it came from.
struct ManifestFile {
  Manifest manifest;
  std::string text;
};

// Reads "./lumvex.toml". A missing file gives the open error, for which
// IsNotExist() is true.
Result<ManifestFile> ReadManifestFile();
Result<Manifest> LoadManifest();

// Reads a manifest from its TOML text; `origin` is the file name shown in
// errors.
Result<Manifest> DecodeManifest(std::string text, std::string origin);

}  // namespace lumvex::project
