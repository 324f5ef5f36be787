#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/file_descriptor.h"
#include "jarmeta/zip_reader.h"
#include "modpack/index.h"

namespace lumvex::modpack {

// What a pack may hold before it is refused unread: an index larger than
// any real one, or entries that would fill a disk (a zip can claim, and
// unpack to, a thousand times its own size).
struct PackLimits {
  std::int64_t indexBytes = std::int64_t{64} << 20;
  std::int64_t unpackedBytes = std::int64_t{2} << 30;
  std::size_t entries = 100000;
};

// A file a pack carries in one of its override folders.
struct OverrideFile {
  std::string entry;  // its name in the zip
  std::string path;   // where it goes in the project, with "/"
  std::int64_t size = 0;
};

// A pack read and checked, nothing unpacked yet but its index.
struct PackContents {
  PackIndex index;  // every path checked and cleaned
  // What "overrides/" and then the side's folder put in the project, by
  // path (a file of the side's folder in place of the common one).
  std::vector<OverrideFile> overrides;
};

// The side a project is imported for: "client" or "server".
// Reads a pack's index and lists its override files. Refused, before
// anything is unpacked, is: a file that is no zip or is cut short, no
// index, an index or entries over `limits`, a path that would leave the
// project (in the index and in every override folder), an override entry
// that is no regular file, a path listed twice with entries that differ
// (identical ones are one), and a file with no download on the hosts packs
// may use (its addresses elsewhere are dropped).
Result<PackContents> ReadPack(const FileDescriptor& file, const std::filesystem::path& name, std::string_view side,
                              const PackLimits& limits = {});

// Unpacks the override files in archive order: `unpack` gets each file and
// the reader positioned on its entry, to Read() at most `file.size` bytes.
using OverrideUnpacker = std::function<Result<void>(const OverrideFile& file, jarmeta::ZipReader& reader)>;
Result<void> UnpackOverrides(const FileDescriptor& file, const std::filesystem::path& name,
                             const std::vector<OverrideFile>& overrides, const OverrideUnpacker& unpack);

}  // namespace lumvex::modpack
