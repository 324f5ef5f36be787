#pragma once

// Zip archives for the pack tests, written and read through the program's
// own zip layer (libarchive underneath).

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/temp_file.h"
#include "jarmeta/zip_reader.h"
#include "modpack/zip_writer.h"

namespace lumvex::testing {

// Writes a zip at `path` holding the entries in the order given.
inline void WriteZip(const std::filesystem::path& path,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
  auto file = TempFile::Create(DirectoryOf(path), TempKind::Metadata);
  if (!file) throw std::runtime_error(file.error().Message());
  modpack::ZipWriter zip(*file);
  for (const auto& [name, bytes] : entries) {
    if (auto added = zip.Add(name, bytes); !added) throw std::runtime_error(added.error().Message());
  }
  if (auto done = zip.Finish(); !done) throw std::runtime_error(done.error().Message());
  if (auto moved = file->CommitOver(path); !moved) throw std::runtime_error(moved.error().Message());
}

// Every file entry of the zip at `path` with its bytes, by name.
inline std::map<std::string, std::string> ReadZip(const std::filesystem::path& path) {
  auto file = OpenRegularFile(path);
  if (!file) throw std::runtime_error(file.error().Message());
  auto reader = jarmeta::ZipReader::Open(*file, path);
  if (!reader) throw std::runtime_error(reader.error().Message());
  std::map<std::string, std::string> entries;
  for (;;) {
    auto entry = reader->Next();
    if (!entry) throw std::runtime_error(entry.error().Message());
    if (!*entry) return entries;
    std::string& bytes = entries[(*entry)->name];
    auto read = reader->Read(INT64_MAX, [&](std::string_view piece) -> Result<void> {
      bytes.append(piece);
      return {};
    });
    if (!read) throw std::runtime_error(read.error().Message());
  }
}

}  // namespace lumvex::testing
