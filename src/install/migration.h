#pragma once

#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "install/apply.h"
#include "install/environment.h"
#include "project/manifest.h"

namespace lumvex::install {

// How a project fares when the project moves to another Minecraft version:
// it has a version there, it has none (or none its pin allows, or it needs
// a project that has none), or nothing needs it any more.
enum class MigrationState { Ready, Blocked, Dropped };

struct MigrationRow {
  MigrationState state = MigrationState::Ready;
  std::string projectID;
  std::string title;
  // The manifest entry naming the project; empty for a dependency.
  std::string entry;
  // Whether that entry pins a version.
  bool pinned = false;
  // The locked version; empty for a dependency new to the project.
  std::string versionID;
  std::string version;
  // The version a Ready project moves to.
  std::string newVersionID;
  std::string newVersion;
  std::string newVersionType;
  // Why a Blocked project cannot move, or why a Dropped one goes.
  std::string reason;
};

struct MigrationReport {
  // By title.
  std::vector<MigrationRow> rows;
  // When no choice of versions satisfies every requirement: why not, one
  // sentence a line.
  std::vector<std::string> explanation;
  // The manifest entries that cannot move, by name: blocked themselves or
  // needing a project that is.
  std::vector<std::string> blockedEntries;

  std::size_t Count(MigrationState state) const;
};

// What moving the project of `loaded` to `target` (its manifest with the
// new Minecraft version, and platform version) would do; nothing changes.
// Every package is asked in bulk by the digest of its locked file for the
// newest version for the target (POST version_files/update, a hundred
// digests a request); only what that leaves open costs requests of its
// own: a package without an answer, or whose answer the manifest or its
// pin refuses, its version list; a dependency new to the project, its
// project and versions; a conflict of pins, a search of every choice.
Result<MigrationReport> CheckMigration(Environment& env, const LoadedProject& loaded, const project::Manifest& target);

// The "modrinth" packages of the lock whose locked versions are not for the
// manifest's Minecraft version, or, for mods and plugins, its platform (a
// hand edit of [project]), in lock order; the versions are asked in bulk, a
// hundred a request. A version the service does not know is left out.
Result<std::vector<const project::Package*>> PackagesOffTarget(std::stop_token stop, modrinth::Client& client,
                                                               const project::Manifest& manifest,
                                                               const project::Lock& lock);

}  // namespace lumvex::install
