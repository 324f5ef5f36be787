#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "project/lock.h"

namespace lumvex::modpack {

// The records of "modrinth.index.json", the index at the root of a
// Modrinth modpack (.mrpack), format version 1.

// Whether a file is needed on each side: "required", "optional" or
// "unsupported", or empty where the index says nothing of that side. The
// lock keeps it as it came.
using FileEnv = project::PackageEnv;

// One file the pack has downloaded rather than carried.
struct PackFile {
  std::string path;  // relative to the instance folder, with "/"
  // Lower-case hexadecimal; a pack may give only one of them (the other is
  // empty then).
  std::string sha1;
  std::string sha512;
  std::optional<FileEnv> env;
  std::vector<std::string> downloads;
  std::int64_t fileSize = 0;  // 0: not known
  friend bool operator==(const PackFile&, const PackFile&) = default;
};

struct PackIndex {
  int formatVersion = 1;
  std::string game = "minecraft";
  std::string versionId;
  std::string name;
  std::optional<std::string> summary;
  std::vector<PackFile> files;
  // "minecraft" and the loader: "forge", "neoforge", "fabric-loader" or
  // "quilt-loader"; written in byte order.
  std::map<std::string, std::string> dependencies;
  friend bool operator==(const PackIndex&, const PackIndex&) = default;
};

inline constexpr std::string_view kIndexName = "modrinth.index.json";

// The index's JSON text, members in the order the format documents.
std::string EncodeIndex(const PackIndex& index);
// Reads an index; `origin` names it in errors. Members the format does not
// know are ignored; missing or mistyped ones, another format version or
// game, a file with neither digest and digests that are not hexadecimal
// fail. Digests are kept in lower case, an `env` with the sides it names.
Result<PackIndex> DecodeIndex(std::string_view text, std::string_view origin);

// The `env` of a file of a version with this Modrinth environment.
FileEnv EnvOfEnvironment(std::string_view environment);

// What a file's `env` says of `side` ("client" or "server"): a side the
// index does not mention, like a file without `env`, is "required".
std::string_view EnvOnSide(const std::optional<FileEnv>& env, std::string_view side);

}  // namespace lumvex::modpack
