#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "base/file_descriptor.h"
#include "install/environment.h"
#include "modpack/pack_reader.h"
#include "project/manifest.h"

namespace lumvex::modpack {

// A pack read and checked for import, and the project it makes.
struct PackImport {
  std::filesystem::path name;  // as given, for errors
  FileDescriptor file;         // kept open: the working directory may change
  PackContents contents;
  project::Project project;
};

// Opens a pack and checks it for a project of `side` ("client" or
// "server"): everything ReadPack refuses, and a pack that names no
// Minecraft version, a loader lumvex does not know or two loaders. Nothing
// is written.
Result<PackImport> ReadPackForImport(const std::filesystem::path& path, std::string_view side);

// Creates the pack's project in the working directory, which holds no
// lumvex.toml: the files of the index that the side does not leave out are
// named by their digests in bulk look-ups (the service's record gives a
// file the pack lists without SHA-512 or size its own), each typed by its
// project and the folder the pack puts it in, with the sides the pack gives
// it kept in the lock. A file whose env marks the side "unsupported" is
// left out, and so is one whose env does not name the side when the side
// rules refuse it there; a notice names each. The plan is shown and
// confirmed; then one transaction downloads and verifies them, puts the
// override files over them, and writes lumvex.toml, lumvex.lock and the
// install record. A file the service does not know becomes a "url"
// package, fetched from the pack's address; an override file in an install
// directory becomes a "local" package; other override files
// (configuration) are copied and not tracked. False when the plan was
// declined.
Result<bool> ImportPack(install::Environment& env, const PackImport& pack);

}  // namespace lumvex::modpack
