#include "modpack/pack_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "base/quote.h"
#include "downloader/download_hosts.h"
#include "modpack/pack_path.h"

namespace lumvex::modpack {
namespace {

// The closing "/" is part of each name: "overrides-old/a" must not match, and the length of the
// name is what ReadPack cuts off to get the path.
constexpr std::string_view kCommonOverrides = "overrides/";
constexpr std::array<std::string_view, 2> kSideOverrides{"client-overrides/", "server-overrides/"};

// The override folder an entry lies in; empty when it lies in none.
std::string_view overrideFolder(std::string_view entry) {
  if (entry.starts_with(kCommonOverrides)) return kCommonOverrides;
  for (std::string_view folder : kSideOverrides) {
    if (entry.starts_with(folder)) return folder;
  }
  return {};
}

// The addresses of a file that are on the hosts packs may use; launchers
// try a pack's addresses in turn, so one elsewhere beside an allowed one
// is passed over. A file with none is refused.
Result<std::vector<std::string>> allowedDownloads(const std::vector<std::string>& downloads) {
  std::vector<std::string> allowed;
  std::optional<Error> refused;
  for (const std::string& url : downloads) {
    Result<void> checked = downloader::CheckDownloadURL(url);
    if (checked) {
      allowed.push_back(url);
    } else if (!refused) {
      refused = std::move(checked).error();
    }
  }
  if (allowed.empty()) return Fail(std::move(*refused));
  return allowed;
}

// Paths checked and cleaned, downloads kept to the allowed hosts; a path
// listed twice is one file when both entries say the same of it.
Result<void> checkIndexFiles(PackIndex& index) {
  std::vector<PackFile> files;
  std::map<std::string, std::size_t> byPath;
  for (PackFile& file : index.files) {
    LUMVEX_TRY_ASSIGN(file.path, CheckPackPath(file.path));
    LUMVEX_TRY_ASSIGN(file.downloads, allowedDownloads(file.downloads));
    const auto [listed, first] = byPath.emplace(file.path, files.size());
    if (first) {
      files.push_back(std::move(file));
    } else if (files[listed->second] != file) {
      return Fail(fmt::format("the pack lists {} twice", quote(file.path)));
    }
  }
  index.files = std::move(files);
  return {};
}

// A path that one file of the pack takes as a file and another as a folder
// cannot be unpacked: the second file would replace the first, or fail
// halfway through the run.
Result<void> refuseFileFolderClashes(const PackContents& contents) {
  std::set<std::string> files;
  for (const PackFile& file : contents.index.files) files.insert(file.path);
  for (const OverrideFile& override : contents.overrides) files.insert(override.path);
  for (const std::string& path : files) {
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      const std::string folder = path.substr(0, slash);
      if (files.contains(folder)) {
        return Fail(fmt::format("the pack holds {} both as a file and as a folder", quote(folder)));
      }
    }
  }
  return {};
}

// Whether the operating system reported the error or one it wraps.
bool fromTheSystem(const Error& error) {
  for (const Error* at = &error; at != nullptr; at = at->Cause()) {
    if (at->Code()) return true;
  }
  return false;
}

// The pack's zip; a file the zip reader cannot make sense of, rather than
// one it cannot read, is no pack.
Result<jarmeta::ZipReader> openPack(const FileDescriptor& file, const std::filesystem::path& name) {
  Result<jarmeta::ZipReader> opened = jarmeta::ZipReader::Open(file, name);
  if (!opened && !fromTheSystem(opened.error())) {
    return Fail(Error::Wrap(fmt::format("{} is not a Modrinth pack (not a zip file)", name.string()),
                            std::move(opened).error()));
  }
  return opened;
}

}  // namespace

Result<PackContents> ReadPack(const FileDescriptor& file, const std::filesystem::path& name, std::string_view side,
                              const PackLimits& limits) {
  LUMVEX_TRY_ASSIGN(jarmeta::ZipReader reader, openPack(file, name));
  const std::string sideFolder = fmt::format("{}-overrides/", side);
  std::optional<std::string> indexText;
  std::map<std::string, OverrideFile> common;
  std::map<std::string, OverrideFile> sided;
  std::set<std::string> entryNames;  // folder and cleaned path
  std::int64_t unpacked = 0;
  std::size_t entries = 0;
  for (;;) {
    LUMVEX_TRY_ASSIGN(const std::optional<jarmeta::ZipEntry> entry, reader.Next());
    if (!entry) break;
    if (++entries > limits.entries) {
      return Fail(fmt::format("{} holds more than {} entries", name.string(), limits.entries));
    }
    if (entry->kind == jarmeta::ZipEntry::Kind::Directory) continue;
    if (!entry->size)
      return Fail(fmt::format("{} does not say what its entry {} unpacks to", name.string(), quote(entry->name)));
    unpacked += *entry->size;
    if (unpacked > limits.unpackedBytes) {
      return Fail(fmt::format("{} unpacks to more than {} bytes", name.string(), limits.unpackedBytes));
    }
    if (entry->name == kIndexName) {
      if (indexText) return Fail(fmt::format("{} holds two {}", name.string(), kIndexName));
      if (*entry->size > limits.indexBytes) {
        return Fail(fmt::format("the index of {} is over {} bytes", name.string(), limits.indexBytes));
      }
      std::string text;
      LUMVEX_TRY(reader.Read(limits.indexBytes, [&](std::string_view bytes) -> Result<void> {
        text.append(bytes);
        return {};
      }));
      indexText = std::move(text);
      continue;
    }
    const std::string_view folder = overrideFolder(entry->name);
    if (folder.empty()) continue;
    LUMVEX_TRY_ASSIGN(std::string path, CheckPackPath(std::string_view(entry->name).substr(folder.size())));
    if (entry->kind != jarmeta::ZipEntry::Kind::File) {
      return Fail(fmt::format("unsafe entry {} in the pack: it is no regular file", quote(entry->name)));
    }
    if (!entryNames.insert(std::string(folder) + path).second) {
      return Fail(fmt::format("the pack holds {} twice", quote(entry->name)));
    }
    OverrideFile override{.entry = entry->name, .path = path, .size = *entry->size};
    if (folder == kCommonOverrides) {
      common[path] = std::move(override);
    } else if (folder == sideFolder) {
      sided[path] = std::move(override);
    }
  }
  if (!indexText) return Fail(fmt::format("{} is not a Modrinth pack: it has no {}", name.string(), kIndexName));

  PackContents contents;
  LUMVEX_TRY_ASSIGN(contents.index, DecodeIndex(*indexText, kIndexName));
  LUMVEX_TRY(checkIndexFiles(contents.index));
  for (auto& [path, override] : sided) common[path] = std::move(override);
  for (auto& [path, override] : common) contents.overrides.push_back(std::move(override));
  LUMVEX_TRY(refuseFileFolderClashes(contents));
  return contents;
}

Result<void> UnpackOverrides(const FileDescriptor& file, const std::filesystem::path& name,
                             const std::vector<OverrideFile>& overrides, const OverrideUnpacker& unpack) {
  std::map<std::string_view, const OverrideFile*> byEntry;
  for (const OverrideFile& override : overrides) byEntry[override.entry] = &override;
  LUMVEX_TRY_ASSIGN(jarmeta::ZipReader reader, openPack(file, name));
  std::size_t unpacked = 0;
  for (;;) {
    LUMVEX_TRY_ASSIGN(const std::optional<jarmeta::ZipEntry> entry, reader.Next());
    if (!entry) break;
    const auto found = byEntry.find(entry->name);
    if (found == byEntry.end()) continue;
    LUMVEX_TRY(unpack(*found->second, reader));
    ++unpacked;
  }
  if (unpacked != overrides.size()) return Fail(fmt::format("{} changed while it was read", name.string()));
  return {};
}

}  // namespace lumvex::modpack
