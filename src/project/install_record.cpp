/*
 * Reads and writes the TOML record of the files installed on this machine, and looks files up in
 * it. ReadInstallRecord loads the text and hands it to DecodeInstallRecord, which passes each file
 * entry through readFile. EncodeInstallRecord goes the other way and returns the text without
 * saving it.
 */
#include "project/install_record.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>

#include "base/ascii.h"
#include "base/files.h"
#include "base/quote.h"
#include "project/paths.h"
#include "project/toml_fields.h"
#include "project/toml_reader.h"
#include "project/toml_writer.h"

namespace lumvex::project {

// These keys are the format on disk: after renaming one, records already written still carry the
// old key.
constexpr auto fieldsOf(std::type_identity<InstalledFile>) {
  using fields::text;
  return std::to_array({
      text<&InstalledFile::Path>("path"),
      text<&InstalledFile::SHA512>("sha512"),
      text<&InstalledFile::ProjectID>("project_id"),
      text<&InstalledFile::Slug>("slug"),
      text<&InstalledFile::Name>("name"),
      text<&InstalledFile::Version>("version"),
      // A file reused from before lumvex knew addresses has none.
      text<&InstalledFile::URL>("url", fields::Written::NotEmpty),
  });
}

namespace {

constexpr std::int64_t kRecordVersion = 1;
// 512 bits at four bits per hexadecimal digit.
constexpr std::size_t kSHA512Digits = 128;

Result<InstalledFile> readFile(const TomlTableReader& reader) {
  LUMVEX_TRY_ASSIGN(fields::FieldsRead<InstalledFile> read, fields::ReadFields<InstalledFile>(reader));
  const InstalledFile& file = read.record;
  // The digest is what makes a file lumvex's to replace or remove.
  if (!IsHexDigest(file.SHA512, kSHA512Digits)) {
    return Fail(reader.Source().ErrorAt(
        reader.Node(), fmt::format("file {}: sha512 is not {} hexadecimal digits", quote(file.Path), kSHA512Digits)));
  }
  // Normalised after the check, so the error above quotes the path as the record has it.
  read.record.Path = NormalPath(read.record.Path);
  return std::move(read.record);
}

}  // namespace

// Compares exactly, so for a decoded record `path` must be in the form NormalPath gives. The
// pointer leads into Files and is good only until that vector changes.
const InstalledFile* InstallRecord::FindPath(std::string_view path) const {
  const auto match = std::ranges::find(Files, path, &InstalledFile::Path);
  return match == Files.end() ? nullptr : &*match;
}

// Gives the first match in Files order; an empty projectID finds the first file recorded without
// one.
const InstalledFile* InstallRecord::FindProject(std::string_view projectID) const {
  const auto match = std::ranges::find(Files, projectID, &InstalledFile::ProjectID);
  return match == Files.end() ? nullptr : &*match;
}

Result<InstallRecordFile> ReadInstallRecord() {
  const std::filesystem::path path(kRecordPath);
  auto text = ReadTomlFile(path);
  // Only a missing file counts as an empty record; other read failures are returned, so an
  // unreadable record is not taken for none.
  if (!text && text.error().IsNotExist()) return InstallRecordFile{};
  if (!text) return Fail(std::move(text).error());
  // Decodes a copy, because the bytes themselves are returned beside the model.
  LUMVEX_TRY_ASSIGN(InstallRecord record, DecodeInstallRecord(*text, path.relative_path().string()));
  return InstallRecordFile{std::move(record), std::move(*text)};
}

Result<InstallRecord> DecodeInstallRecord(std::string text, std::string origin) {
  LUMVEX_TRY_ASSIGN(const TomlSource source, TomlSource::Parse(std::move(text), std::move(origin)));
  const TomlTableReader root(source, source.Root(), "");
  InstallRecord record;
  LUMVEX_TRY(root.Text("manifest_sha512", record.Resolved.ManifestSHA512));
  LUMVEX_TRY(root.Text("lock_sha512", record.Resolved.LockSHA512));
  LUMVEX_TRY_ASSIGN(const auto files, root.TableArray("file"));
  for (const TomlTableReader& file : files) {
    LUMVEX_TRY_ASSIGN(InstalledFile read, readFile(file));
    record.Files.push_back(std::move(read));
  }
  return record;
}

Result<std::string> EncodeInstallRecord(InstallRecord record) {
  // The record is taken by value, so sorting does not disturb the caller's order.
  std::ranges::sort(record.Files, {}, &InstalledFile::Path);
  TomlTable document;
  document.AddInteger("version", kRecordVersion);
  // The two digests are written together or not at all, and the manifest's decides.
  if (!record.Resolved.ManifestSHA512.empty()) {
    document.AddText("manifest_sha512", record.Resolved.ManifestSHA512)
        .AddText("lock_sha512", record.Resolved.LockSHA512);
  }
  std::vector<TomlTable> files;
  for (const InstalledFile& file : record.Files) files.push_back(fields::WriteFields(file));
  document.AddTableArray("file", std::move(files));
  return WriteToml(document);
}

}  // namespace lumvex::project
