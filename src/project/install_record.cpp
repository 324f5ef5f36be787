#include "project/install_record.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "base/ascii.h"
#include "base/files.h"
#include "base/quote.h"
#include "project/toml_reader.h"
#include "project/toml_writer.h"

namespace lumvex::project {
namespace {

constexpr std::int64_t kRecordVersion = 1;
constexpr std::size_t kSHA512Digits = 128;

TomlTable fileTable(const InstalledFile& file) {
  TomlTable table;
  table.AddText("path", file.Path)
      .AddText("sha512", file.SHA512)
      .AddText("project_id", file.ProjectID)
      .AddText("slug", file.Slug)
      .AddText("name", file.Name)
      .AddText("version", file.Version);
  // A file reused from before lumvex knew addresses has none.
  if (!file.URL.empty()) table.AddText("url", file.URL);
  return table;
}

Result<InstalledFile> readFile(const TomlTableReader& reader) {
  InstalledFile file;
  LUMVEX_TRY(reader.Text("path", file.Path));
  LUMVEX_TRY(reader.Text("sha512", file.SHA512));
  LUMVEX_TRY(reader.Text("project_id", file.ProjectID));
  LUMVEX_TRY(reader.Text("slug", file.Slug));
  LUMVEX_TRY(reader.Text("name", file.Name));
  LUMVEX_TRY(reader.Text("version", file.Version));
  LUMVEX_TRY(reader.Text("url", file.URL));
  // The digest is what makes a file lumvex's to replace or remove.
  if (!IsHexDigest(file.SHA512, kSHA512Digits)) {
    return Fail(reader.Source().ErrorAt(
        reader.Node(), fmt::format("file {}: sha512 is not {} hexadecimal digits", quote(file.Path), kSHA512Digits)));
  }
  return file;
}

}  // namespace

const InstalledFile* InstallRecord::FindPath(std::string_view path) const {
  const auto match = std::ranges::find(Files, path, &InstalledFile::Path);
  return match == Files.end() ? nullptr : &*match;
}

const InstalledFile* InstallRecord::FindProject(std::string_view projectID) const {
  const auto match = std::ranges::find(Files, projectID, &InstalledFile::ProjectID);
  return match == Files.end() ? nullptr : &*match;
}

Result<InstallRecordFile> ReadInstallRecord() {
  const std::filesystem::path path(kRecordPath);
  auto text = ReadTomlFile(path);
  if (!text && text.error().IsNotExist()) return InstallRecordFile{};
  if (!text) return Fail(std::move(text).error());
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
  std::ranges::sort(record.Files, {}, &InstalledFile::Path);
  TomlTable document;
  document.AddInteger("version", kRecordVersion);
  if (!record.Resolved.ManifestSHA512.empty()) {
    document.AddText("manifest_sha512", record.Resolved.ManifestSHA512)
        .AddText("lock_sha512", record.Resolved.LockSHA512);
  }
  std::vector<TomlTable> files;
  for (const InstalledFile& file : record.Files) files.push_back(fileTable(file));
  document.AddTableArray("file", std::move(files));
  return WriteToml(document);
}

}  // namespace lumvex::project
